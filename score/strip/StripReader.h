#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "score/read/OveReaderState.h"

namespace Overture {

// The full-score reader that lays a score out on one strip while reading it, shared by the
// numbered-notation reader OveParse3 and the staff-notation reader OveParse, which differ only in
// the values of `StripVariant`. One object serves one load.
class StripReader : public OveReaderState {
public:
    struct StripVariant {
        float MyOffset = 30;
        // Staff notation: rests and seconds on their staff positions, beams between the staves of their
        // ends, a whole rest in an empty measure. Numbered notation: chords stacked by pitch,
        // accidentals rewritten for movable do, underlines, simultaneous voices merged.
        bool staffNotation = false;
        bool logFailures = true;
    };

    explicit StripReader(const StripVariant& variant);

    // Fields of the full-score load beside those every reader has.
    SharedList<Page> pageData;
    std::vector<float> accidentalNoteTemp;
    int midiPowerCuontR = 0;
    int midiPowerCuontL = 0;
    int midiPowerPercent = 100;
    bool NoteFingerOK = true;
    std::vector<MidEvent> banzouEvList;
    std::vector<std::string> HandStrCount;
    std::array<float, 3> scales{1, 1, 0};
    int screenWidth = 0;
    // Why the last load failed ("" after a load that succeeded).
    std::string lastError;

    // The walk and its chunk of elements.
    void loadStream(const std::vector<std::uint8_t>& oveByte);
    void BdatParse(const ByteView& tmp, int measureIndex, int truckIndex);
    void parseNoteRest(const ByteView& tmp, std::uint8_t type, int measureIndex, int truckIndex);
    void parseBeam(const ByteView& tmp, int truckIndex, int measureIndex);

    // Pipeline steps.
    void MidiPower();
    void FindRepeat();
    void FindHnadIndex();
    void ClearData();
    void MidiAddFinger(std::vector<MidEvent>& midiEv, std::vector<Lyric>& lyricData, int truck);
    void MidiBeginAddController();

    const StripVariant& variant() const { return variant_; }

protected:
    // The load of OveFile (`fingering`) and OveFile2: read, passes, publishing, `draw`, clearing.
    bool Load(const std::vector<std::uint8_t>& oveByte, bool fingering, const std::function<void()>& draw);

private:
    // A note array stored in the current BDAT chunk, with its container's own start and voice.
    struct StoredChord {
        std::size_t index = 0;
        int tick = 0;
        int voice = 0;
    };
    // A tied note whose note-off waits for the chain's last note.
    struct PendingTie {
        int track = 0, voice = 0, key = 0;
        std::size_t offIndex = 0;  // in midiEvList
        int onStart = 0;
    };
    // A note-on a container added, and its note-off.
    struct AddedNote {
        bool right = true;         // in RightNoteOnList, else LeftNoteOnList
        std::size_t onIndex = 0;
        std::size_t offIndex = 0;  // in midiEvList
        int key = 0;               // the written pitch, for a tied chain
        int voice = 0;
        bool tieStart = false;
    };

    void BdatStep(const ByteView& body, int measureIndex, int truckIndex);
    void Publish(bool withHands);
    void ReadRest(const ContainerRecord& c, int measureIndex, int truckIndex, float x);
    void FinishChord(std::vector<Note>& notes, const ContainerRecord& c, int measureIndex, int truckIndex, float x,
                     int tick, float lastCentre, std::vector<AddedNote>& added);
    void AddUnderlines(const ContainerRecord& c, int measureIndex, int truckIndex, float x, float centre);
    void StoreChord(std::vector<Note> notes, int measureIndex, int truckIndex, int tick, int voice);
    void ExtendTie(int truckIndex, int voice, int key, int endTick, bool chainEnds);
    bool IsUnderline(int measureIndex, int truckIndex, std::size_t array) const;
    std::vector<bool>& underlinesOf(int measureIndex, int truckIndex);

    StripVariant variant_;
    std::vector<StoredChord> stored_;           // the note arrays of the current BDAT chunk
    std::vector<PendingTie> pendingTies_;       // tied chains waiting for their next note
    std::vector<std::array<std::vector<bool>, 2>> underlines_;  // per measure and track: beamData entry is an underline
};

// The two load entries of a strip reader and its drawing hook.
template <class Reader>
class StripEntries : public StripReader {
public:
    using StripReader::StripReader;

    // Reads, publishes to OveData and draws; false with `lastError` after any error.
    bool OveFile2(const std::vector<std::uint8_t>& oveByte) {
        return Load(oveByte, false, [this] { Draw(); });
    }
    // The same with the fingering check and pass; false without publishing when the fingering does
    // not match the notes.
    bool OveFile(const std::vector<std::uint8_t>& oveByte) {
        return Load(oveByte, true, [this] { Draw(); });
    }

    // The drawing of the strip, called after publishing; an error it throws makes the load false.
    std::function<void(Reader&)> DrawMusic;

private:
    void Draw() {
        if (DrawMusic) DrawMusic(static_cast<Reader&>(*this));
    }
};

}  // namespace Overture
