// Where the store is: the addresses the programs take, the lab's configuration only when root
// owns it, and a password only from a file that others cannot read.

#include "results/StoreAddress.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace dilato {
namespace {

using namespace results;

TEST(StoreAddress, AddressesAreReadOrRefusedWithAReason) {
    struct Case {
        const char* uri;
        const char* text;  // the parsed address as shown; nullptr: refused
        const char* error; // a part of the reason
    };
    const Case cases[] = {
        {"sqlite:/var/lib/dilato/results.sqlite", "sqlite:/var/lib/dilato/results.sqlite", ""},
        {"postgresql://dilato@lab.example:5433/results", "postgresql://dilato@lab.example:5433/results", ""},
        {"postgres://lab/results", "postgresql://lab:5432/results", ""},
        {"postgresql://dilato@lab/results?passfile=/etc/dilato/results.pass",
         "postgresql://dilato@lab:5432/results", ""},
        {"postgresql://dilato:secret@lab/results", nullptr, "must not hold a password"},
        {"postgresql://dilato@lab/", nullptr, "names no database"},
        {"postgresql://lab/results?sslmode=disable", nullptr, "unknown setting \"sslmode\""},
        {"sqlite:", nullptr, "names no file"},
        {"mysql://lab/results", nullptr, "neither sqlite:PATH nor postgresql://"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto address = ParseStoreAddress(c.uri, error);
        if (c.text) {
            ASSERT_TRUE(address.has_value()) << c.uri << ": " << error;
            EXPECT_EQ(address->text(), c.text) << c.uri;
        } else {
            EXPECT_FALSE(address.has_value()) << c.uri;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.uri << ": " << error;
        }
    }
    std::string error;
    EXPECT_EQ(ParseStoreAddress("postgresql://u@h/d?passfile=/x/p", error)->passwordFile, "/x/p");
}

TEST(StoreAddress, TheLabsConfigurationCountsOnlyWhenOnlyRootMayChangeIt) {
    test::TempFolder dir;
    const std::string config = dir.write("results.conf", "# the lab's server\nresults-db = "
                                                         "postgresql://dilato@lab/results\n");
    std::string error;
    const auto fromConfig = ChooseStoreAddress(std::nullopt, "/sys/", error, config);
    ASSERT_TRUE(fromConfig.has_value());
    if (::geteuid() == 0)
        EXPECT_EQ(fromConfig->text(), "postgresql://dilato@lab:5432/results");
    else
        EXPECT_EQ(fromConfig->text(), "sqlite:/sys/results.sqlite") << "not owned by root";
    ::chmod(config.c_str(), 0664);
    EXPECT_EQ(ChooseStoreAddress(std::nullopt, "/sys/", error, config)->text(),
              "sqlite:/sys/results.sqlite")
        << "a configuration the group may change is ignored";
    EXPECT_EQ(ChooseStoreAddress(std::string("sqlite:/x.sqlite"), "/sys/", error, config)->text(),
              "sqlite:/x.sqlite")
        << "the command line comes first";
    EXPECT_EQ(ChooseStoreAddress(std::nullopt, "/sys", error, dir.file("none"))->text(),
              "sqlite:/sys/results.sqlite");
}

TEST(StoreAddress, APasswordFileOthersMayReadIsRefused) {
    test::TempFolder dir;
    const std::string file = dir.write("pass", "s3cret\r\nsecond line\n");
    ::chmod(file.c_str(), 0640);
    EXPECT_EQ(ReadPasswordFile(file), "s3cret");
    ::chmod(file.c_str(), 0644);
    EXPECT_THROW((void)ReadPasswordFile(file), std::runtime_error);
    EXPECT_THROW((void)ReadPasswordFile(dir.file("missing")), std::runtime_error);
}

} // namespace
} // namespace dilato
