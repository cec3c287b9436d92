/*
 * Shared support for the numbered-notation tests: it supplies input text, turns Midi entries into
 * short strings that compare and print well, and gives each test a scripted host. Input comes
 * either from a fixture file or from a note string wrapped in the sections of a score.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/InterfaceSound.h"
#include "engine/World.h"
#include "host/scripted/ScriptedHost.h"
#include "keyboard/KeyBoard.h"
#include "practice/Jianpu.h"

namespace jianpu_test {

// Binary mode keeps the line endings as stored. A file that cannot be opened gives an empty
// string, not an error.
inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/tests/practice/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A numbered-notation text around a note string, by default in C, 4/4, 70 beats per minute.
inline std::string Score(const std::string& notes, const std::string& attachments = "",
                         const std::string& settings = "KeyAndMeters{1=C,4/4}\nExpression{J=70.}") {
    return "Version=1\n.Title\n" + settings + "\nLinePos\n0\n.Voice\n" + notes + "\n.Words\n.Attachments\n" +
           attachments + "\n.Page\n1\n";
}

// Optional parts appear only when set, so a plain entry stays short: "on 60 0-80 bar 0". Tests
// compare these strings exactly, so a change of wording or order here breaks their expectations.
inline std::string Describe(const Midi& m) {
    std::ostringstream out;
    out << (m.noteON ? "on " : "off ") << m.midi << " " << m.starTime << "-" << m.endTime << " bar " << m.xiaojiehao;
    if (!m.chord.empty()) out << " " << m.chord;
    if (m.lianyinxianLeft) out << " tie-start";
    if (m.lianyinxianRight) out << " tie-end";
    if (m.lidu != 0) out << " v" << m.lidu;
    if (m.guitar) out << " guitar";
    return out.str();
}

inline std::vector<std::string> Describe(const std::vector<Midi>& list) {
    std::vector<std::string> out;
    for (const Midi& m : list) out.push_back(Describe(m));
    return out;
}

// Each test talks to a scripted host and runs without a keyboard unless it makes one.
class JianpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        InterfaceSound::SetActivity(&host);
        KeyBoard::keyBoard = nullptr;
    }
    // Both pointers are static and outlive the test, so they are cleared while the host still
    // exists.
    void TearDown() override {
        InterfaceSound::SetActivity(nullptr);
        KeyBoard::keyBoard = nullptr;
    }
    std::vector<std::string> Dialogs() const { return host.log("dialogMessage"); }

    // The host is built from the world, so the world must stay declared first; it is then also
    // destroyed last.
    engine::World world;
    host::ScriptedHost host{world};
};

}  // namespace jianpu_test
