#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Loom.h"
#include "tests/support/AppHarness.h"

namespace {

// A script runs against a fresh app; frames are 0.125 s long so due times are exact.
struct Script {
    testing_support::AppHarness& app;
    std::vector<std::string>& trace;

    // The action keeps a pointer to the trace vector and its own copy of the label, so it may run
    // after Log has returned but not after the trace is gone.
    std::function<void()> Log(std::string label) {
        return [t = &trace, label] { t->push_back(label); };
    }
    void Frame(float seconds = 0.125f) {
        // The bar goes in before the step, so whatever the frame runs lands behind its own bar.
        trace.push_back("|");
        app.StepFrames(1, seconds);
    }
};

struct QueueCase {
    const char* name;
    std::function<void(Script&)> run;
    std::vector<std::string> expected;  // "|" marks the start of each frame
};

const std::vector<QueueCase> kCases = {
    {"immediate actions run at the next frame in queue order",
     [](Script& s) {
         Loom::QueueOnMainThread(s.Log("a"));
         Loom::QueueOnMainThread(s.Log("b"), 0);
         s.Frame();
         s.Frame();
     },
     {"|", "a", "b", "|"}},
    {"delayed items due in one frame run in queue order, not by due time",
     [](Script& s) {
         Loom::QueueOnMainThread(s.Log("1.0 s"), 1.0f);
         Loom::QueueOnMainThread(s.Log("0.5 s"), 0.5f);
         s.Frame(1.5f);  // one long frame: both fall due in it
     },
     {"|", "1.0 s", "0.5 s"}},
    {"delayed items due in different frames run as they fall due",
     [](Script& s) {
         Loom::QueueOnMainThread(s.Log("1.0 s"), 1.0f);
         Loom::QueueOnMainThread(s.Log("0.5 s"), 0.5f);
         // Eight frames of 0.125 s add up to exactly 1.0 s: the 0.5 s item falls due in the fourth
         // and the 1.0 s item in the eighth.
         for (int i = 0; i < 8; ++i) s.Frame();
         // With the bars removed the case checks the order alone, not the frame in which each item
         // ran.
         s.trace.erase(std::remove(s.trace.begin(), s.trace.end(), "|"), s.trace.end());
     },
     {"0.5 s", "1.0 s"}},
    {"delayed items wait until due, after the frame's immediate batch",
     [](Script& s) {
         // 0.25 s is two frames, so the first frame must leave this item waiting.
         Loom::QueueOnMainThread(s.Log("later"), 0.25f);
         Loom::QueueOnMainThread(s.Log("now"));
         s.Frame();
         s.Frame();
     },
     {"|", "now", "|", "later"}},
    {"a negative delay is due at once, after the immediate batch",
     [](Script& s) {
         Loom::QueueOnMainThread(s.Log("negative"), -1.0f);
         Loom::QueueOnMainThread(s.Log("immediate"));
         s.Frame();
     },
     {"|", "immediate", "negative"}},
    {"an action queued while running runs on a later frame",
     [](Script& s) {
         Loom::QueueOnMainThread([&s] {
             s.trace.push_back("outer");
             Loom::QueueOnMainThread(s.Log("inner"));
         });
         s.Frame();
         s.Frame();
     },
     {"|", "outer", "|", "inner"}},
    {"clearAction drops every pending Loom action, even ones queued after it; Loom2 runs",
     [](Script& s) {
         Loom::QueueOnMainThread(s.Log("loom immediate"));
         Loom::QueueOnMainThread(s.Log("loom delayed"), 3.0f);
         Loom2::QueueOnMainThread(s.Log("loom2 delayed"), 0.125f);
         // The flag takes effect at the next frame, which is why the action queued right after it
         // is lost too, while one queued after that frame runs.
         Loom::clearAction = true;
         Loom::QueueOnMainThread(s.Log("loom after flag"));
         s.Frame();
         Loom::QueueOnMainThread(s.Log("loom next"));
         // Together with the first frame this makes 31 x 0.125 = 3.875 s, past the 3.0 s item's
         // due time, so it would show in the trace if it had survived.
         for (int i = 0; i < 30; ++i) s.Frame();
         s.trace.erase(std::remove(s.trace.begin(), s.trace.end(), "|"), s.trace.end());
     },
     {"loom2 delayed", "loom next"}},
    {"an action dropped by clearAction runs its drop handler instead, once; what that queues runs",
     [](Script& s) {
         Loom::QueueOnMainThread(s.Log("fetch"), 0, [&s] {
             s.trace.push_back("fetch dropped");
             Loom::QueueOnMainThread(s.Log("asked again"));
         });
         Loom::QueueOnMainThread(s.Log("check"), 0.5f, s.Log("check dropped"));
         Loom::clearAction = true;
         s.Frame();
         s.Frame();
         Loom::QueueOnMainThread(s.Log("kept"), 0, s.Log("never"));
         s.Frame();
     },
     {"|", "fetch dropped", "check dropped", "asked again", "|", "|", "kept"}},
    {"a failing action is logged; the rest of the batch and the due delayed actions still run",
     [](Script& s) {
         Loom::QueueOnMainThread(s.Log("before"));
         Loom::QueueOnMainThread([] { throw std::runtime_error("broken action"); });
         Loom::QueueOnMainThread(s.Log("after"));
         Loom::QueueOnMainThread(s.Log("delayed"), 0.125f);
         s.Frame();
     },
     {"|", "before", "after", "delayed"}},
    {"actions queued from another thread run on the main thread",
     [](Script& s) {
         const auto mainThread = std::this_thread::get_id();
         std::thread worker([&s, mainThread] {
             for (int i = 0; i < 3; ++i)
                 Loom::QueueOnMainThread([&s, i, mainThread] {
                     // The thread is compared when the action runs, not when it is queued, so the
                     // label tells who executed it.
                     s.trace.push_back(std::this_thread::get_id() == mainThread ? "main " + std::to_string(i) : "worker");
                 });
         });
         // Joining before the frame ensures that all three actions are in the queue when it
         // starts.
         worker.join();
         s.Frame();
     },
     {"|", "main 0", "main 1", "main 2"}},
};

}  // namespace

TEST(Loom, QueueCases) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        testing_support::AppHarness app;
        std::vector<std::string> trace;
        Script script{app, trace};
        c.run(script);
        EXPECT_EQ(trace, c.expected);
    }
}

TEST(Loom, FailureIsLogged) {
    testing_support::AppHarness app;
    Loom::QueueOnMainThread([] { throw std::runtime_error("broken action"); });
    app.StepFrames(1);
    // An assertion rather than an expectation, because the next line indexes the log.
    ASSERT_EQ(app.engineLog().size(), 1u);
    EXPECT_NE(app.engineLog()[0].find("broken action"), std::string::npos);
}

TEST(Loom, EachQueueHasOneSceneObjectNamedLoom) {
    testing_support::AppHarness app;
    Loom* a = Loom::Current();
    Loom2* b = Loom2::Current();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->gameObject()->name(), "Loom");
    EXPECT_EQ(b->gameObject()->name(), "Loom");
    EXPECT_NE(a->gameObject(), b->gameObject());
    EXPECT_EQ(Loom::Current(), a);
}
