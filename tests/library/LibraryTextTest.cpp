/*
 * Checks the text helpers behind the library pages against fixed inputs and expected outputs.
 * Nearly all the tests walk a table of cases and print the case on failure, so a new rule usually
 * means one more row. Together they pin both directions of the traffic: form bodies going out, and
 * list, book and escaped replies coming in. The byte-to-number helpers and the score scrambling
 * are covered as well. No test starts a server; the form test calls httplib's own parser directly.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "library/LibraryText.h"
#include "library/MusicViewUI.h"
#include "library/ScoreScramble.h"
#include "library/TestScrollDemo.h"

namespace {

using namespace library_text;

// Letters are escaped too, the hex is lowercase, and the work goes byte by byte: 密 is three bytes
// in UTF-8 and so becomes three escapes.
TEST(LibraryText, UrlEncodeWritesEveryByteAsTwoHexDigits) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "%61%62%63"}, {"\n", "%0a"}, {"é", "%c3%a9"}, {"a?b", "%61%3f%62"}, {"", ""}, {"密", "%e5%af%86"}};
    for (const auto& [text, encoded] : cases) EXPECT_EQ(UrlEncode(text), encoded) << text;
}

// What the server's standard form parser reads back: each value exactly as typed.
TEST(LibraryText, FormBodiesReadBackByTheServersParser) {
    // Left raw, these would change on the way: & would split the value, + would read back as a
    // blank and %41 as A.
    for (const std::string value : {"pa&ss=word", "p+ss", "%41bc", "密码", "a b", "13800000000", "?#;/", ""}) {
        const std::string body = FormBody({{"phone_login", "名字"}, {"phone_password", value}});
        // Only lowercase hex passes here, so an escape such as %C3 or a raw UTF-8 byte fails the
        // test.
        EXPECT_EQ(body.find_first_not_of("abcdefghijklmnopqrstuvwxyz_=&%0123456789"), std::string::npos) << body;
        httplib::Params params;
        httplib::detail::parse_query_text(body, params);
        // Guards the dereference of find() below. An empty value must still leave its key in the
        // body.
        ASSERT_EQ(params.count("phone_password"), 1u) << value;
        EXPECT_EQ(params.find("phone_password")->second, value);
        EXPECT_EQ(params.find("phone_login")->second, "名字");
    }
}

struct ListCase {
    const char* name;
    std::string reply;
    std::vector<std::pair<std::string, std::string>> rows;  // sid, title
    int counts, eacha, pages;
};

TEST(LibraryText, ListRepliesGiveRowsAndTotals) {
    const std::string two = R"({"sid":"1","title":"A","counts":"41","eacha":"20"}{"sid":"2","title":"B"})";
    // Pages round up: 41 entries at 20 a page give 3, 40 give 2. With eacha 0 and some entries
    // there is one page.
    const ListCase cases[] = {
        {"two rows", two, {{"1", "A"}, {"2", "B"}}, 41, 20, 3},
        {"a comma between records", R"({"sid":"1","title":"A","counts":"41","eacha":"20"},{"sid":"2","title":"B"})",
         {{"1", "A"}, {"2", "B"}}, 41, 20, 3},
        {"trailing line feed", two + "\n", {{"1", "A"}, {"2", "B"}}, 41, 20, 3},
        {"trailing comma", two + ",", {{"1", "A"}, {"2", "B"}}, 41, 20, 3},
        {"totals alone", R"({"counts":"40","eacha":"20"})", {}, 40, 20, 2},
        {"a colon in a value", R"({"sid":"7","title":"Ode: Joy","counts":"5","eacha":"0"})", {{"7", "Ode: Joy"}}, 5, 0, 1},
        {"blanks around keys and values", "{ \"sid\" : \"3\" ,\r\n \"title\" : \" C \" }", {{"3", "C"}}, 9, 9, 1},
        {"endpage", "endpage", {}, 9, 9, 1},
        {"null", "null", {}, 9, 9, 1},
        {"empty", "", {}, 9, 9, 1},
        {"not whole numbers", R"({"sid":"1","counts":"x","eacha":"-3"})", {{"1", ""}}, 9, 9, 1},
    };
    for (const ListCase& c : cases) {
        // The 9s are markers. A reply without totals, or with "x" and "-3" for them, must leave
        // both untouched, which is why those rows expect 9, 9 and one page.
        ListTotals totals{9, 9};
        const auto rows = ReadMusicList(c.reply, "http://h/", totals);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].sid, c.rows[i].first) << c.name;
            // value_or makes a missing title look like an empty one; the checks after the loop
            // tell the two apart.
            EXPECT_EQ(rows[i].title.value_or(""), c.rows[i].second) << c.name;
        }
        EXPECT_EQ(totals.currentBookMusicCount, c.counts) << c.name;
        EXPECT_EQ(totals.eacha, c.eacha) << c.name;
        EXPECT_EQ(totals.PageCount(), c.pages) << c.name;
    }
    ListTotals totals;
    // A pic of one character gives an empty string, a longer one gets the base put in front, and
    // an absent one stays without a value.
    const auto rows = ReadMusicList(R"({"sid":"1","pic":"x"}{"sid":"2","pic":"ab","id":"9"}{"sid":"3"})", "http://h/", totals);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pic, "");
    EXPECT_EQ(rows[1].pic, "http://h/ab");
    EXPECT_EQ(rows[1].id, "9");
    EXPECT_FALSE(rows[2].pic.has_value());
    EXPECT_FALSE(rows[2].title.has_value());
    EXPECT_EQ((ListTotals{0, 0}.PageCount()), 0);
}

TEST(LibraryText, BookListsGroupEntriesUntilTheNextGroupLine) {
    const std::string base = "http://127.0.0.1:1/";
    const std::string sfx = "&android=53";
    // A line starting with fenlei opens a group named by the rest of the line, and also closes the
    // one before; the bare fenlei at the end closes Categories. Entries are address|picture|title,
    // with a fourth field ignored and carriage returns dropped. A full https address gets the
    // suffix but not the base.
    auto groups = ReadBookList("fenleiBooks\r\nu1|c1.png|T1\r\nfenleiCategories\nhttps://x.org/l|c2.png|T2|extra\nfenlei\n", base, sfx);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].title, "Books");
    ASSERT_EQ(groups[0].ItemDataFenLei.size(), 1u);
    EXPECT_EQ(groups[0].ItemDataFenLei[0].downurl, base + "u1" + sfx);
    EXPECT_EQ(groups[0].ItemDataFenLei[0].imgurl, base + "source/plugin/velto_down/fenlei/book/c1.png");
    EXPECT_EQ(groups[0].ItemDataFenLei[0].title, "T1");
    EXPECT_EQ(groups[1].title, "Categories");
    EXPECT_EQ(groups[1].ItemDataFenLei[0].downurl, "https://x.org/l" + sfx);

    // Without the closing group line only the first group is kept; a short entry keeps no fields;
    // lines before the first group line belong to none.
    groups = ReadBookList("early|e.png|E\nfenleiBooks\nu1|c1.png\nfenleiCategories\nu2|c2.png|T2\n", base, sfx);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].ItemDataFenLei.size(), 1u);
    EXPECT_FALSE(groups[0].ItemDataFenLei[0].title || groups[0].ItemDataFenLei[0].downurl || groups[0].ItemDataFenLei[0].imgurl);
    EXPECT_TRUE(ReadBookList("", base, sfx).empty());
    EXPECT_TRUE(ReadBookList("u1|c1.png|T1\n", base, sfx).empty());
}

TEST(LibraryText, CoverCacheNames) {
    // Names are signed decimal numbers, so a leading minus belongs to the file name. Changing the
    // calculation would leave covers already cached under names that are no longer looked up.
    const std::pair<std::string, std::string> cases[] = {
        {"", "371857150"},
        {"abc", "1099313834"},
        {"http://127.0.0.1:8765/source/plugin/velto_down/cover/1.png", "-1197124468"},
    };
    for (const auto& [url, name] : cases) EXPECT_EQ(CoverFileName(url), name) << url;
    // The name depends only on the bytes before the first NUL. The explicit length 3 is needed to
    // get the NUL into the string at all.
    EXPECT_EQ(CoverFileName(std::string("a\0b", 3)), CoverFileName("a"));
}

TEST(LibraryText, UnicodeEscapesBothWays) {
    const std::string nonchar = "\xEF\xBF\xBD";
    // A surrogate pair joins into one character: d83c and dfb9 give U+1F3B9. A lone half, or a
    // pair in the wrong order, gives one replacement character per half. Escapes with bad digits,
    // a capital U or too few digits stay as written, and a doubled backslash does not shield the
    // escape after it.
    const std::pair<std::string, std::string> escaped[] = {
        {"\\u0041b", "Ab"},
        {"\\u4e2d\\u6587!", "中文!"},
        {"\\ud83c\\udfb9", "\xF0\x9F\x8E\xB9"},
        {"\\ud83c", nonchar},
        {"\\ud83cA", nonchar + "A"},
        {"\\udfb9\\ud83c", nonchar + nonchar},
        {"\\u00zz \\U0041 \\u004", "\\u00zz \\U0041 \\u004"},
        {"\\\\u0041", "\\A"},
    };
    for (const auto& [text, plain] : escaped) EXPECT_EQ(UnicodeToString(text), plain) << text;

    // The output carries no backslash, so UnicodeToString does not turn it back. A stray byte
    // gives one ufffd, and so does a surrogate encoded as three bytes.
    const std::pair<std::string, std::string> units[] = {
        {"A", "u0041"}, {"中", "u4e2d"}, {"\xF0\x9F\x8E\xB9", "ud83cudfb9"}, {"\xFF", "ufffd"},
        {"\xED\xA0\x80", "ufffd"}, {"", ""}};
    for (const auto& [text, out] : units) EXPECT_EQ(StringToUnicode(text), out) << text;
}

// The store's form sums the bytes read backwards in four byte lanes; the score page's shifts
// them in, so that past four bytes the last four count.
TEST(LibraryText, ByteArraysAsNumbers) {
    const std::vector<std::uint8_t> bytes{0x01, 0x02, 0x03, 0x04, 0x05};
    const std::vector<std::uint8_t> ones{0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        const std::vector<std::uint8_t>* bytes;
        int index, length, store, page;
    };
    // For all five bytes the store adds 01 onto the lane that already holds 05, giving 0x02030406,
    // while the page shifts 01 out, giving 0x02030405. Ranges outside the array give 0, including
    // the length 0x7FFFFFFF, where index plus length would overflow an int.
    const Case cases[] = {
        {&bytes, 0, 4, 0x01020304, 0x01020304}, {&bytes, 1, 2, 0x0203, 0x0203},   {&bytes, 4, 1, 5, 5},
        {&bytes, 0, 5, 0x02030406, 0x02030405}, {&ones, 0, 4, -1, -1},             {&bytes, 0, 0, 0, 0},
        {&bytes, 0, -1, 0, 0},                  {&bytes, -1, 2, 0, 0},             {&bytes, 4, 2, 0, 0},
        {&bytes, 6, 1, 0, 0},                   {&bytes, 2, 0x7FFFFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestScrollDemo::toUnsignedInt(*c.bytes, c.index, c.length), c.store) << c.index << "," << c.length;
        EXPECT_EQ(MusicViewUI::toUnsignedInt(*c.bytes, c.index, c.length), c.page) << c.index << "," << c.length;
    }
    EXPECT_EQ(MusicViewUI::toUnsignedInt({}, 0, 1), 0);  // no array
}

TEST(LibraryText, ScrambledScoresComeBackWholeWithTheirTable) {
    const std::string table = "kqxmzpwjrtunysvh";
    const std::string text = "Version=1\n.Title\nTitle=欢乐颂\r\n3 3 4 5|5 4 3 2|";
    const std::string scrambled = score_scramble::Scramble(text, table);
    EXPECT_EQ(scrambled.find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(score_scramble::Descramble(scrambled, table), text);
    // A letter's place in the table is its hex digit: k is 0, q is 1 and x is 2, so kq is byte 01
    // and kx is 02. The line feed between pairs is skipped.
    EXPECT_EQ(score_scramble::Descramble("kq\nkx", table), std::string("\x01\x02", 2));
    EXPECT_FALSE(score_scramble::Descramble("kqk", table).has_value());
    EXPECT_FALSE(score_scramble::Descramble("kg", table).has_value());
    // Another table does not give the text back; a table that is no table gives nothing.
    EXPECT_NE(score_scramble::Descramble(scrambled, "qkxmzpwjrtunysvh"), text);
    // In turn: empty, 15 letters, a letter twice, a blank among the letters, and 17 letters. A
    // table needs exactly 16 different letters.
    for (const char* bad : {"", "kqxmzpwjrtunysv", "kqxmzpwjrtunysvv", "kqxmzpwjrtunys h", "kqxmzpwjrtunysvhx"})
        EXPECT_FALSE(score_scramble::Descramble(scrambled, bad).has_value()) << bad;
}

}  // namespace
