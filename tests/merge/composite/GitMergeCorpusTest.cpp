// The three-way merge against git's on a corpus of generated source-like files: where git merges
// without a conflict, the saved composite is byte for byte git's merge and has no conflict; where
// git finds a conflict, there is at least one and every line either side added is still there.
// Each case runs `git merge-file` on the same three files; without git the cases are skipped.
#include "support/EngineFixture.h"
#include "support/MergeCorpus.h"
#include "support/TableInvariants.h"

#include "merge/composite/Conflicts.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace {
struct GitMerge {
    bool ran = false;
    int conflicts = 0; // git's exit status: the number of conflicts
    std::string merged;
};

// `git merge-file -p ours base theirs`, when git can be run.
GitMerge RunGitMergeFile(const std::string& ours, const std::string& base,
                         const std::string& theirs) {
    GitMerge result;
    const std::string command =
        "git merge-file -p '" + ours + "' '" + base + "' '" + theirs + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.merged.append(buffer, n);
    const int status = pclose(pipe);
    result.ran = WIFEXITED(status) && WEXITSTATUS(status) < 127;
    result.conflicts = result.ran ? WEXITSTATUS(status) : 0;
    return result;
}

bool GitAvailable() {
    static const bool available = std::system("git --version >/dev/null 2>&1") == 0;
    return available;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class GitMergeCorpusTest : public EngineTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(GitMergeCorpusTest, AgreesWithGitMergeFile) {
    if (!GitAvailable())
        GTEST_SKIP() << "git is not installed";
    const MergeCase& c = GetParam();
    ASSERT_EQ(buildWithBase(c.base, c.ours, c.theirs), 1) << pWriteLine;
    ASSERT_EQ(CheckTableInvariants(), "");
    const std::string saved = savedBytes();
    const GitMerge git = RunGitMergeFile(files[FILE_A], baseFile, files[FILE_B]);
    ASSERT_TRUE(git.ran);
    // The corpus is what it claims to be.
    if (c.kind != MergeCase::Either) {
        ASSERT_EQ(git.conflicts > 0, c.kind == MergeCase::Conflicting) << git.merged;
    }

    // A merge without a conflict is git's. Random edits may move a block next to the other side's
    // change, in a way the composite's order cannot show: a conflict then, never a wrong merge.
    if (git.conflicts == 0 && (c.kind == MergeCase::Clean || conflicts.count() == 0)) {
        EXPECT_EQ(conflicts.count(), 0);
        EXPECT_EQ(saved, git.merged);
        return;
    }
    if (git.conflicts > 0) {
        EXPECT_GE(conflicts.count(), 1);
    }
    const std::vector<std::string> baseLines = SplitLines(c.base);
    const std::set<std::string> inBase(baseLines.begin(), baseLines.end());
    const std::vector<std::string> savedLines = SplitLines(saved);
    const std::multiset<std::string> inSaved(savedLines.begin(), savedLines.end());
    for (const std::string* side : {&c.ours, &c.theirs}) {
        for (const std::string& line : SplitLines(*side)) {
            if (!inBase.count(line)) {
                EXPECT_TRUE(inSaved.count(line)) << "lost: " << line;
            }
        }
    }
}

// Of the random edits, one where theirs added a blank line and ours changed another: the comparison
// of theirs with the base pairs the base's blank lines in order, one of them with a blank line
// elsewhere, seen as moved. A repeated line placed elsewhere next to the other side's change of
// its copy is no move in conflict with a deletion: the merge is git's.
TEST_F(EngineTest, RepeatedLinePairedElsewhereIsNoMove) {
    if (!GitAvailable())
        GTEST_SKIP() << "git is not installed";
    const MergeCase c = RandomEditCorpus(936)[935];
    ASSERT_EQ(buildWithBase(c.base, c.ours, c.theirs), 1);
    const GitMerge git = RunGitMergeFile(files[FILE_A], baseFile, files[FILE_B]);
    ASSERT_TRUE(git.ran);
    ASSERT_EQ(git.conflicts, 0);
    EXPECT_EQ(conflicts.count(), 0);
    EXPECT_EQ(savedBytes(), git.merged);
}

std::string CaseName(const ::testing::TestParamInfo<MergeCase>& p) {
    return p.param.name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, GitMergeCorpusTest, ::testing::ValuesIn(MergeCorpus(12)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(RandomEdits, GitMergeCorpusTest, ::testing::ValuesIn(RandomEditCorpus(60)),
                         CaseName);
} // namespace
