// The command line: flags and names, and how a name becomes a full path.
#include "merge/frame/CommandLine.h"
#include "FrameFixture.h"
#include "merge/engine/LineTables.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {
struct FlagCase {
    const char* name;
    std::vector<std::string> arguments;
    int numParms;
    std::string fileA, fileB, out, titleA, titleB;
    int boxText; // string id of the error box, 0 for none
};

class ProcessFlagsTest : public FrameTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ProcessFlagsTest, SetsNamesAndReportsErrors) {
    const FlagCase& c = GetParam();
    files[FILE_A].clear();
    files[FILE_B].clear();
    fNoLogo = fReplace = false;
    std::vector<std::string> arguments{"vxmerge"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

    EXPECT_EQ(frame->processFlags(arguments), c.numParms);
    EXPECT_EQ(files[FILE_A], c.fileA);
    EXPECT_EQ(files[FILE_B], c.fileB);
    EXPECT_EQ(files[COMPOSITE], c.out);
    EXPECT_EQ(titles[FILE_A], c.titleA);
    EXPECT_EQ(titles[FILE_B], c.titleB);
    if (c.boxText == 0) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].helpId, c.boxText);
        EXPECT_EQ(boxes[0].title, "Error");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcessFlagsTest,
    ::testing::Values(
        FlagCase{"NoArguments", {}, 1, "", "", "", "", "", 0},
        FlagCase{"TwoNamesKeepTheirCase", {"Old.C", "New.c"}, 3, "Old.C", "New.c", "", "", "", 0},
        FlagCase{"FlagsInCapitalsTitlesAsTyped",
                 {"-TITLEA", "Old", "-TitleB", "New", "-OUT", "Merged.c", "x.c", "y.c"},
                 3,
                 "x.c",
                 "y.c",
                 "Merged.c",
                 "Old",
                 "New",
                 0},
        FlagCase{"ThreeNamesKeepTheFirstTwo", {"a", "b", "c"}, 4, "a", "b", "", "", "", 0},
        FlagCase{"FlagWithoutParameterAtTheEnd", {"x.c", "-out"}, -1, "x.c", "", "", "", "", 80},
        FlagCase{
            "ParameterStartingWithHyphen", {"-titlea", "-x", "a", "b"}, -1, "", "", "", "", "", 80},
        FlagCase{"UnknownFlag", {"-foo", "bar"}, -1, "", "", "", "", "", 81},
        FlagCase{"UnknownFlagLastReportsMissingParameter", {"-foo"}, -1, "", "", "", "", "", 80}),
    [](const ::testing::TestParamInfo<FlagCase>& p) { return std::string(p.param.name); });

TEST_F(FrameTest, NoLogoAndReplaceNeedNoParameter) {
    fNoLogo = fReplace = false;
    EXPECT_EQ(frame->processFlags({"vxmerge", "-NoLogo", "a", "-replace", "b"}), 3);
    EXPECT_TRUE(fNoLogo);
    EXPECT_TRUE(fReplace);
}

TEST_F(FrameTest, MakeFullPathClassifiesWhatIsThere) {
    const std::string plain = writeFile("f.txt", "x\n");
    std::filesystem::create_directory(dir / "sub");
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string root = dir.string();

    std::string name = root + "/sub/../f.txt";
    EXPECT_EQ(MakeFullPath(name, nullptr), 0);
    EXPECT_EQ(name, plain);

    name = root + "/sub";
    EXPECT_EQ(MakeFullPath(name, nullptr), 3);
    EXPECT_EQ(name, root + "/sub/");
    EXPECT_TRUE(boxes.empty());

    name = root + "/missing.txt";
    EXPECT_EQ(MakeFullPath(name, nullptr), 1);
    EXPECT_EQ(name, root + "/missing.txt");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to find " + root + "/missing.txt.");

    // A pipe would block the build: refused, never opened.
    name = fifo;
    EXPECT_EQ(MakeFullPath(name, nullptr), 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Unable to open " + fifo + ".");
}

TEST_F(FrameTest, RelativeNamesLieInTheCurrentDirectory) {
    writeFile("f.txt", "x\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::string name = "./f.txt";
    std::string cwd;
    EXPECT_TRUE(GetDefaultDir(cwd));
    EXPECT_EQ(MakeFullPath(name, nullptr), 0);
    std::filesystem::current_path(previous);
    EXPECT_EQ(cwd.back(), '/');
    EXPECT_EQ(name, cwd + "f.txt");
}
} // namespace
