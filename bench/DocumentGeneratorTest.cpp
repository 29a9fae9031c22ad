#include <gtest/gtest.h>

#include <string>

#include "bench/DocumentGenerator.h"
#include "store/Encoder.h"
#include "tests/Files.h"

namespace {

namespace fs = std::filesystem;

class DocumentGenerator : public testing::Test {
protected:
    std::string Generate(const TDocumentShape& shape, const std::string& name) {
        WriteDocument(shape, root_ / name);
        return ReadFile(root_ / name);
    }

    TTempDir root_;
};

// The encoded document holds what the project's encoder makes of the plain one: no byte of the text is
// one the encoder refuses, and the pool of encoded lines stays in step with the plain lines.
TEST_F(DocumentGenerator, EncodedIsTheEncodersOutputForThePlainText) {
    std::string plain = Generate({.Encoded = false, .Pages = 300, .Seed = 7}, "plain");
    std::string encoded = Generate({.Encoded = true, .Pages = 300, .Seed = 7}, "encoded");
    ASSERT_TRUE(plain.starts_with("#START "));
    EXPECT_EQ(EncodeDocument(plain), encoded);
}

TEST_F(DocumentGenerator, SameShapeGivesTheSameBytesOfTheSizeAsked) {
    TDocumentShape shape{.Encoded = false, .Bytes = 300000, .Seed = 3};
    std::string first = Generate(shape, "first");
    EXPECT_EQ(Generate(shape, "second"), first);
    EXPECT_GE(first.size(), 300000u);
    EXPECT_NE(Generate({.Encoded = false, .Bytes = 300000, .Seed = 4}, "other"), first);
    EXPECT_FALSE(fs::exists(root_ / "first.tmp"));
}

}  // namespace
