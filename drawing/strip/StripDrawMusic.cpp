/*
 * Connects the strip readers to their drawings: each DrawMusic overload copies the reader's layout
 * into a StripScore and passes it on, and the installer sets or clears the hook of both classes.
 */
#include "drawing/strip/StripDrawMusic.h"

#include "drawing/strip/NumberedStrip.h"
#include "drawing/strip/StaffStrip.h"

namespace drawing {

StripScore StripScoreOf(Overture::StripReader& reader) {
    StripScore s;
    s.LineSpace = reader.LineSpace;
    s.staffSpace = reader.staffSpace;
    s.staffCenter = reader.staffCenter;  // the load's, which placed every note
    s.MyOffset = reader.MyOffset;
    s.scales = reader.scales;
    s.tracksCount = reader.tracksCount;
    // These two are pointers into the reader, so the StripScore must not outlive it.
    s.measData = &reader.measData;
    s.trakHead = &reader.trakHead;
    return s;
}

void DrawMusic(Overture::OveParse3& reader) {
    StripScore s = StripScoreOf(reader);
    DrawNumberedStrip(s);
}

void DrawMusic(Overture::OveParse& reader) {
    StripScore s = StripScoreOf(reader);
    DrawStaffStrip(s);
}

void InstallStripDrawings(bool install) {
    using Numbered = void (*)(Overture::OveParse3&);
    using Staff = void (*)(Overture::OveParse&);
    // The function pointer type in the braces selects the matching DrawMusic overload.
    Overture::OveParse3::installedDrawMusic = install ? Numbered{&DrawMusic} : nullptr;
    Overture::OveParse::installedDrawMusic = install ? Staff{&DrawMusic} : nullptr;
}

}  // namespace drawing
