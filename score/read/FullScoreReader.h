#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "score/pipeline/EventPasses.h"
#include "score/read/OveReaderState.h"

namespace Overture {

// What the full-score readers share, whether they lay a score out on one strip or on the file's
// pages: the measure data with its note and rest containers in staff or numbered notation, the
// passes over the events, and the load from bytes to the hand-off. A reader adds its walk, its
// geometry (through the layout hooks of OveReaderState) and what it publishes. One object serves
// one load.
class FullScoreReader : public OveReaderState {
public:
    struct Variant {
        float MyOffset = 30;
        // Staff notation: rests and seconds on their staff positions, beams between the staves of their
        // ends, a whole rest in an empty measure. Numbered notation: chords stacked by pitch,
        // accidentals rewritten for movable do, underlines, simultaneous voices merged.
        bool staffNotation = false;
        bool logFailures = true;
        // A length above 3840 ticks becomes the note type's nominal length (the strip readers); the
        // page readers keep it as read.
        bool nominalLengths = true;
        // The sharps and flats a natural is judged against: those of the measure (the strip readers),
        // or every one of the load so far (the page readers).
        bool accidentalsPerMeasure = true;
        // A numbered note written on the other staff stands on that staff (the strip readers), or on
        // its own track's (the page readers).
        bool numberedFollowsCross = true;
        // A D.S. links to its segno (the strip readers) or one past it (the page readers).
        DsLink dsLink = DsLink::Segno;
    };

    FullScoreReader(const ReaderVariant& layout, const Variant& variant);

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
    // Why the last load failed ("" after a load that succeeded).
    std::string lastError;

    // The walk, which fills the state from the bytes; and its chunk of elements.
    virtual void loadStream(const std::vector<std::uint8_t>& oveByte) = 0;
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

    const Variant& variant() const { return variant_; }

protected:
    // The load of OveFile (`fingering`) and OveFile2: read, passes, publishing, `draw`, clearing.
    bool Load(const std::vector<std::uint8_t>& oveByte, bool fingering, const std::function<void()>& draw);
    // Publishes what the reader's drawing and the package loader read; the events and, with
    // `withHands`, the hand cues and poses, are published here.
    virtual void Publish(bool withHands);
    // One BDAT chunk of measure `measureIndex` and track `truckIndex`; `trackStarts` for the track's
    // first measure of the score.
    void BdatStep(const ByteView& body, int measureIndex, int truckIndex, bool trackStarts);
    // Where a note-on is shown beyond its x and y: its strip screen or its page.
    virtual void PlaceNoteOn(MidEvent& on) = 0;
    // A measure as one index of the whole score, whichever way the reader addresses it.
    virtual int MeasureOrdinal(int measureIndex) const { return measureIndex; }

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

    void ReadRest(const ContainerRecord& c, int measureIndex, int truckIndex, float x);
    void FinishChord(std::vector<Note>& notes, const ContainerRecord& c, int measureIndex, int truckIndex, float x,
                     int tick, float lastCentre, std::vector<AddedNote>& added);
    void AddUnderlines(const ContainerRecord& c, int measureIndex, int truckIndex, float x, float centre);
    void StoreChord(std::vector<Note> notes, int measureIndex, int truckIndex, int tick, int voice);
    void ExtendTie(int truckIndex, int voice, int key, int endTick, bool chainEnds);
    bool IsUnderline(int measureIndex, int truckIndex, std::size_t array) const;
    std::vector<bool>& underlinesOf(int measureIndex, int truckIndex);

    Variant variant_;
    std::vector<StoredChord> stored_;           // the note arrays of the current BDAT chunk
    std::vector<PendingTie> pendingTies_;       // tied chains waiting for their next note
    // Per measure (its ordinal) and track: which beamData entries are underlines.
    std::vector<std::array<std::vector<bool>, 2>> underlines_;
};

// The two load entries of a full-score reader `Base` and its drawing hook.
template <class Reader, class Base>
class ScoreEntries : public Base {
public:
    using Base::Base;

    // Reads, publishes to OveData and draws; false with `lastError` after any error.
    bool OveFile2(const std::vector<std::uint8_t>& oveByte) {
        return this->Load(oveByte, false, [this] { Draw(); });
    }
    // The same with the fingering check and pass; false without publishing when the fingering does
    // not match the notes.
    bool OveFile(const std::vector<std::uint8_t>& oveByte) {
        return this->Load(oveByte, true, [this] { Draw(); });
    }

    // The drawing each new reader of this class starts with: none unless the app installs the
    // score drawing, which lives outside score/.
    static inline std::function<void(Reader&)> installedDrawMusic;
    // The drawing of the score, called after publishing; an error it throws makes the load false.
    std::function<void(Reader&)> DrawMusic = installedDrawMusic;

private:
    void Draw() {
        if (DrawMusic) DrawMusic(static_cast<Reader&>(*this));
    }
};

}  // namespace Overture
