/*
 * Runs the launcher against the client double and checks what crosses between them: arguments and
 * callbacks going in, the exit code coming back, and text written through the callbacks. The
 * fixture points the double's two streams at memory, so a test sets the client's command or
 * result, calls launch and then reads the text. Other tests post messages to recording windows,
 * which show what was dispatched, in which order and after which output.
 */
#include "client/Launcher.h"
#include "platform/msgqueue.h"
#include "tests/client/ClientDouble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A text stream in memory, standing in for a standard stream.
class MemoryStream {
  public:
    // open_memstream allocates the buffer and stores its address and length in the two members,
    // which are current only after a flush or close.
    MemoryStream() : stream_(open_memstream(&buffer_, &size_)) {}
    ~MemoryStream() {
        // Closing comes first because it may still write to the buffer, which then belongs to the
        // caller to free.
        std::fclose(stream_);
        std::free(buffer_);
    }
    FILE* get() const { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return {buffer_, size_};
    }

  private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    // Declared last on purpose: members are initialised in declaration order, so the defaults
    // above cannot overwrite what open_memstream stored.
    FILE* stream_;
};

class LauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The double is a global, so a command left from an earlier test would still hold
        // references to that test's locals.
        client = ClientDouble{};
        client.out = out.get();
        client.err = err.get();
    }

    int launch(std::vector<std::string> args) {
        args.insert(args.begin(), "vxcmd");
        std::vector<char*> argv;
        // Pointers are taken only after the insert, which may move the strings. The closing null
        // is not counted in argc.
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        return launcherMain(static_cast<int>(args.size()), argv.data());
    }

    MemoryStream out;
    MemoryStream err;
};

TEST_F(LauncherTest, ArgumentsAreHandedOverUnchangedWithTheCallbacks) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"sync", "-f", "a b", "%s", ""}}) {
        launch(args);
        std::vector<std::string> expected = {"vxcmd"};
        expected.insert(expected.end(), args.begin(), args.end());
        EXPECT_EQ(client.argc, static_cast<int>(expected.size()));
        EXPECT_THAT(client.argv, ElementsAreArray(expected));
        EXPECT_EQ(client.writeOut, &writeStdoutText);
        EXPECT_EQ(client.writeErr, &writeStderrText);
        EXPECT_EQ(client.reserved1, 0);
        EXPECT_EQ(client.reserved2, 0);
    }
}

TEST_F(LauncherTest, ExitCodeIsWhatTheClientReturnedUnlessItsLow8BitsWouldReadAsSuccess) {
    struct Row {
        int result;
        int exitCode;
    };
    // Where only 8 bits of the status survive, 256 (0x100) would read as 0, so 255 is expected;
    // 257 leaves 1 and passes unchanged. Only a true 0 may give 0.
    for (Row row :
         {Row{0, 0}, Row{1, 1}, Row{255, 255}, Row{257, 257}, Row{-1, -1}, Row{65535, 65535},
          Row{256, 255}, Row{-256, 255}, Row{0x10000, 255}, Row{INT32_MIN, 255}}) {
        client.result = row.result;
        EXPECT_EQ(launch({"info"}), row.exitCode) << "result " << row.result;
    }
}

TEST_F(LauncherTest, TextIsWrittenUnchangedInOrderWithoutAddedLineEnds) {
    std::vector<int> returned;
    client.command = [&](UiTextCallback writeOut, UiTextCallback writeErr) {
        // The conversions must come out literally, with 7 and 8 ignored: the text is not a format
        // string.
        returned.push_back(writeOut("50% done: %s %d %n", 7, 8));
        returned.push_back(writeErr("warning", 0, 0));
        returned.push_back(writeOut("next\n", 0, 0));
        returned.push_back(writeErr("", 0, 0));
        returned.push_back(writeOut("last", 0, 0));
    };
    launch({"sync"});
    EXPECT_EQ(out.text(), "50% done: %s %d %nnext\nlast");
    EXPECT_EQ(err.text(), "warning");
    EXPECT_THAT(returned, ElementsAre(0, 0, 0, 0, 0));
}

TEST_F(LauncherTest, BothStreamsKeepTheOrderOfTheCalls) {
    // With one shared stream, text held back for either callback would break the order.
    client.err = client.out;
    client.command = [](UiTextCallback writeOut, UiTextCallback writeErr) {
        writeOut("a", 0, 0);
        writeErr("b", 0, 0);
        writeOut("c", 0, 0);
    };
    launch({});
    EXPECT_EQ(out.text(), "abc");
}

// A window that records the messages dispatched to it, with the output written by then.
struct RecordingWindow : MsgWindow {
    RecordingWindow() : MsgWindow{&RecordingWindow::receive} {}
    static intptr_t receive(MsgWindow* window, uint32_t message, uintptr_t wParam, intptr_t) {
        auto* self = static_cast<RecordingWindow*>(window);
        self->received.push_back({message, wParam});
        if (self->outputAtDispatch) {
            self->seenOutput = self->outputAtDispatch->text();
        }
        return 0;
    }
    std::vector<std::pair<uint32_t, uintptr_t>> received;
    MemoryStream* outputAtDispatch = nullptr;
    std::string seenOutput;
};

bool queueIsEmpty() {
    MSG msg;
    // PM_NOREMOVE leaves a found message queued, and the range 0 to 0 means no filter.
    return !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

TEST_F(LauncherTest, DrainReturnsAtOnceOnAnEmptyQueue) {
    drainMessageQueue();
    EXPECT_TRUE(queueIsEmpty());
}

TEST_F(LauncherTest, DrainDispatchesEveryPostedMessageInOrderQuitIncluded) {
    RecordingWindow window;
    PostMessageA(&window, WM_USER, 1, 0);
    PostMessageA(nullptr, WM_QUIT, 0, 0); // a thread message: no window receives it
    // A quit message must not end the drain early: the one posted after it is expected too.
    PostMessageA(&window, WM_QUIT, 2, 0);
    PostMessageA(&window, WM_USER + 1, 3, 0);
    drainMessageQueue();
    using Received = std::pair<uint32_t, uintptr_t>;
    EXPECT_THAT(window.received,
                ElementsAre(Received{WM_USER, 1}, Received{WM_QUIT, 2}, Received{WM_USER + 1, 3}));
    EXPECT_TRUE(queueIsEmpty());
}

TEST_F(LauncherTest, EachCallbackWritesItsTextThenServicesTheMessages) {
    for (auto [callback, stream] : {std::pair{&writeStdoutText, &out}, {&writeStderrText, &err}}) {
        RecordingWindow window;
        window.outputAtDispatch = stream;
        PostMessageA(&window, WM_USER, 0, 0);
        EXPECT_EQ(callback("text", 0, 0), 0);
        EXPECT_THAT(window.received, ElementsAre(std::pair<uint32_t, uintptr_t>{WM_USER, 0}));
        // Equal texts show that the write was complete before the dispatch and that nothing
        // followed it.
        EXPECT_EQ(window.seenOutput, stream->text());
        EXPECT_TRUE(stream->text().ends_with("text"));
    }
}

TEST_F(LauncherTest, PeekTakesOnlyMessagesForTheGivenWindowAndRange) {
    RecordingWindow first;
    RecordingWindow second;
    PostMessageA(&first, WM_USER, 1, 0);
    PostMessageA(&second, WM_USER + 5, 2, 0);
    PostMessageA(&second, WM_USER, 3, 0);
    MSG msg;
    // Skips message 1 for its window and message 2 for its number, so the last one posted is taken
    // first.
    ASSERT_TRUE(PeekMessageA(&msg, &second, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, &second, WM_USER, WM_USER, PM_REMOVE));
    // The two skipped messages must still be queued, and are delivered while their windows exist.
    drainMessageQueue();
    EXPECT_THAT(first.received, ElementsAre(std::pair<uint32_t, uintptr_t>{WM_USER, 1}));
    EXPECT_THAT(second.received, ElementsAre(std::pair<uint32_t, uintptr_t>{WM_USER + 5, 2}));
}

} // namespace
