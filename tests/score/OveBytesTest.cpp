// The shared decoding layer: checked reads, the chunk walk, element framing and GB2312 text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/live/GuitarOveParse.h"
#include "score/format/OveBytes.h"
#include "score/strip/OveParse3.h"
#include "tests/score/StripKit.h"

using namespace Overture;
using Bytes = std::vector<std::uint8_t>;

namespace {
std::vector<std::string> Tags(const Bytes& b) {
    std::vector<std::string> tags;
    OveChunkWalker w{ByteView(b)};
    OveChunk c;
    while (w.next(c)) tags.push_back(c.tag);
    return tags;
}
}  // namespace

TEST(OveBytes, ReadsAreBigEndianAndChecked) {
    const Bytes b{0x80, 0x01, 0xFF, 0xFE, 0x00, 0x00, 0x80, 0x3F};
    const ByteView v(b);
    EXPECT_EQ(v.u16(0), 0x8001);
    EXPECT_EQ(v.i16(2), -2);
    EXPECT_EQ(v.i8(0), -128);
    EXPECT_LT(v.u32(0), 0);  // top bit set
    EXPECT_FLOAT_EQ(v.f32le(4), 1.0f);
    EXPECT_THROW(v.u16(7), OveError);
    EXPECT_THROW(v.u32(5), OveError);
    EXPECT_THROW(v.sub(4, 5), OveError);
    EXPECT_THROW(v.u8(SIZE_MAX), OveError);
}

TEST(OveBytes, ChunkWalkMarkersUnknownTagsAndTruncations) {
    EXPECT_TRUE(Tags({}).empty());
    // A sized chunk, a marker, a counted chunk, junk tags, a bare tag, a closing marker.
    const Bytes good{'T', 'R', 'A', 'K', 0, 0, 0, 1, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 'B', 'A', 'R', 'L', 0, 3,
                     'x', 'y', 'z', 'w', 'O', 'V', 'E', 'R', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(Tags(good), (std::vector<std::string>{"TRAK", "BARL", "xyzw", "OVER"}));

    const struct {
        const char* name;
        Bytes bytes;
    } bad[] = {
        {"partial marker", {'O', 'V', 'E', 'R', 0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {"short tag", {'O', 'V', 'E', 'R', 'a', 'b'}},
        {"size past the end", {'T', 'R', 'A', 'K', 0, 0, 0, 9, 1, 2}},
        {"negative size", {'T', 'R', 'A', 'K', 0x80, 0, 0, 0}},
        {"truncated size", {'M', 'E', 'A', 'S', 0, 0}},
        {"truncated count", {'B', 'A', 'R', 'L', 0}},
    };
    for (const auto& k : bad) {
        SCOPED_TRACE(k.name);
        EXPECT_THROW(Tags(k.bytes), OveError);
    }
}

TEST(OveBytes, ElementFraming) {
    // Length 8: type 29, one body byte; the next element starts 4 bytes before the length's end.
    const Bytes body{0, 8, 29, 0xAA, 0, 7, 16};
    OveElementWalker w{ByteView(body), 0};
    OveElement e;
    ASSERT_TRUE(w.next(e));
    EXPECT_EQ(e.type, 29);
    EXPECT_EQ(e.body.size(), 1u);
    ASSERT_TRUE(w.next(e));
    EXPECT_EQ(e.body.size(), 0u);
    EXPECT_FALSE(w.next(e));

    EXPECT_THROW(ElementAt(ByteView(Bytes{0, 6, 29, 0}), 0), OveError);        // below 7
    EXPECT_THROW(ElementAt(ByteView(Bytes{0, 20, 29, 0, 0}), 0), OveError);    // past the chunk
    EXPECT_THROW(ElementAt(ByteView(Bytes{0, 9}), 0), OveError);               // no header
}

TEST(OveBytes, Gb2312IsDecodedLeniently) {
    // 键 is BC FC in GB2312; a lead byte before an ASCII byte is no pair; the trailing NULs go.
    EXPECT_EQ(DecodeGb2312(ByteView(Bytes{'C', 0xBC, 0xFC, 0, 0})), "C键");
    EXPECT_EQ(DecodeGb2312(ByteView(Bytes{0xA1, '!', 'A'})), "\xEF\xBF\xBD" "!A");
    EXPECT_EQ(DecodeGb2312(ByteView(Bytes{0xFE, 0xFE, 'A', 0xB6})), "\xEF\xBF\xBD" "A\xEF\xBF\xBD");
    EXPECT_EQ(DecodeGb2312(ByteView(Bytes{})), "");
}

TEST(OveBytes, ShortFilesAreRefusedByTheReader) {
    GuitarOveParse empty;
    EXPECT_NO_THROW(empty.loadStream({}));
    EXPECT_TRUE(empty.measData.empty());
    GuitarOveParse p;
    EXPECT_THROW(p.OveFile({}), OveError);  // no entry to play along
    // A TRAK body below 130 bytes.
    Bytes trak{'T', 'R', 'A', 'K', 0, 0, 0, 10};
    trak.resize(18, 0);
    GuitarOveParse q;
    EXPECT_THROW(q.loadStream(trak), OveError);
}

// A 104 KB file of lines that each declare 65535 staves: refused as soon as a line declares more
// staves than the file can describe, before anything is allocated for them.
TEST(OveBytes, LinesOfMoreStavesThanTheFileDescribesAreRefused) {
    Bytes file{'O', 'V', 'S', 'C', 0, 0, 0, 1, 4, 'T', 'R', 'A', 'K', 0, 0, 0, 130};
    file.resize(file.size() + 130, 0);
    while (file.size() < 104 * 1024) {
        const Bytes line{'L', 'I', 'N', 'E', 0, 0, 0, 18, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        file.insert(file.end(), line.begin(), line.end());
    }
    GuitarOveParse live;
    try {
        live.OveFile(file);
        ADD_FAILURE() << "read";
    } catch (const OveError& e) {
        EXPECT_NE(std::string(e.what()).find("staves"), std::string::npos) << e.what();
    }
    stripkit::CapturedLog log;
    OveParse3 strip;
    EXPECT_FALSE(strip.OveFile2(file));
    EXPECT_NE(strip.lastError.find("staves"), std::string::npos);
}
