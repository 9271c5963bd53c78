/*
 * Checks the text form of a case that travels in a link: a version, the name in base64url, 17
 * positions and a check, joined by dots. The tests write links with caseLinkFragment or caseLink,
 * read them with readCaseLink, and compare the result with the name and inputs a case record would
 * hold. Version v2 carries the check, while v1 links have none and are made here by cutting a v2
 * link down. The refusals of single fields are tested on v1 links, because in a v2 link an altered
 * field would already fail the check. The tests share no state and may run in any order.
 */
#include "interchange/case_link.h"

#include "interchange/case_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace varelto {
namespace {

// Changes one position of a copy of the default case. The value is not tested against the input's
// range, so the caller chooses one that fits the test.
BudgetInputs withPosition(InputId id, std::int32_t position) {
    BudgetInputs inputs = defaultCase().inputs;
    inputs[id] = position;
    return inputs;
}

// Pins the exact text. A round trip alone would still pass if writer and reader changed together,
// although links already shared would then no longer open.
TEST(CaseLink, DefaultCaseFragmentExactly) {
    // The name's 14 bytes become 19 characters: four full groups of four, then three characters
    // for the last two bytes, with no '=' padding.
    EXPECT_EQ(caseLinkFragment("Default Screen", defaultCase().inputs),
              "v2.RGVmYXVsdCBTY3JlZW4.12000.0.700.1120.30.76.10.5.525.1200.8200.7500.0.500.675.0."
              "200.ac6781b2");
    // "A" is the byte 0x41, whose bits 010000 01 are filled up with zeros to two groups of value
    // 16, hence "QQ". The address is put before the fragment with a '#' between them.
    EXPECT_EQ(caseLink("https://example.org/varelto/", "A", defaultCase().inputs),
              "https://example.org/varelto/#v2.QQ.12000.0.700.1120.30.76.10.5.525.1200.8200.7500."
              "0.500.675.0.200.2cedb5f3");
    // With an empty address the link is the bare fragment, without a leading '#'.
    EXPECT_EQ(caseLink("", "A", defaultCase().inputs), caseLinkFragment("A", defaultCase().inputs));
}

// Written, then read: the name as the case file stores it and the very positions; each length
// of the name's last base64url group, characters outside ASCII and outside Windows-1252.
TEST(CaseLink, RoundTripOfOddNamesAndPositions) {
    // readName is kept apart from caseName because storing a name may change it: a character
    // without a Windows-1252 byte becomes '?', and a name is cut after 30 characters.
    struct Row {
        const char* name;
        std::string caseName;
        BudgetInputs inputs;
        std::string readName; // as a case record stores it
    };
    BudgetInputs lowest;
    BudgetInputs highest;
    // The two ends of each input's range, so the limits themselves must be accepted by the reader.
    for (std::size_t i = 0; i < inputTable().size(); ++i) {
        lowest.positions[i] = inputTable()[i].minPos;
        highest.positions[i] = inputTable()[i].maxPos;
    }
    // Names of one, two and three bytes end in base64url groups of two, three and four characters.
    // A replaced character gives one '?' however many bytes it had: the four-byte emoji after
    // "Steer" becomes a single '?'. The name with dots shows that dots inside a name do not split
    // the link's fields, since the name is encoded first.
    const std::vector<Row> rows = {
        {"empty name", "", defaultCase().inputs, ""},
        {"one byte over", "S", defaultCase().inputs, "S"},
        {"two bytes over", "St", defaultCase().inputs, "St"},
        {"three bytes", "Ste", defaultCase().inputs, "Ste"},
        {"dots, hashes, slashes", "a.b#c/d?e=f&g", lowest, "a.b#c/d?e=f&g"},
        {"Windows-1252 letters", "Bl\u00fche \u20ac \u0153uf", highest,
         "Bl\u00fche \u20ac \u0153uf"},
        {"outside Windows-1252", "Steer\U0001F600 \u4e2d", withPosition(InputId::dailyGain, 55),
         "Steer? ?"},
        {"control characters, stored as '?'", "a\tb\nc\x7f", defaultCase().inputs, "a?b?c?"},
        {"bytes 0x80 to 0x9f, undefined ones stored as '?'", "\u20ac\u0081\u201a\u009d",
         defaultCase().inputs, "\u20ac?\u201a?"},
        {"thirty characters", std::string(30, 'x'), defaultCase().inputs, std::string(30, 'x')},
        {"thirty-one characters", std::string(31, 'y'), defaultCase().inputs, std::string(30, 'y')},
        {"bytes that base64url writes as -_-_", cp1252ToUtf8("\xfb\xff\xbf"), defaultCase().inputs,
         "\u00fb\u00ff\u00bf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string link = caseLink("https://x.test/p", row.caseName, row.inputs);
        const CaseLinkRead read = readCaseLink(link);
        // Stops the test before the lines below read through an empty result, and prints the
        // reason of the refusal.
        ASSERT_TRUE(read.linked) << read.problem;
        EXPECT_EQ(read.linked->name, row.readName);
        // The name from the link has to equal the one a record made from the same case would hold,
        // so opening a link and reading a case file agree.
        EXPECT_EQ(read.linked->name, makeCaseRecord(row.caseName, row.inputs).name());
        EXPECT_EQ(read.linked->inputs, row.inputs);
        EXPECT_EQ(read.problem, "");
        // A link with a check that matches opens without a notice; only links without a check
        // bring one.
        EXPECT_EQ(read.notice, "");
        // URL-safe: nothing a fragment would have to escape.
        const std::string fragment = caseLinkFragment(row.caseName, row.inputs);
        EXPECT_EQ(fragment.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."),
                  std::string::npos);
        // The fragment alone, with or without its '#', reads the same.
        EXPECT_EQ(readCaseLink("#" + fragment).linked->inputs, row.inputs);
        EXPECT_EQ(readCaseLink(fragment).linked->name, row.readName);
    }
    // The bits of FB FF BF fall into six-bit groups of 62, 63, 62 and 63. These are the two values
    // for which base64url uses '-' and '_' in place of '+' and '/'.
    EXPECT_TRUE(caseLinkFragment(cp1252ToUtf8("\xfb\xff\xbf"), {}).starts_with("v2.-_-_."));
}

// A fixed-seed sweep: every position of every input's range written and read back, and what
// the reader accepts written again to the same text; names as the case file stores them.
TEST(CaseLink, RandomCasesComeBackAndAreWrittenTheSameAgain) {
    std::mt19937 random(20240305);
    for (int n = 0; n < 2000; ++n) {
        BudgetInputs inputs;
        for (std::size_t i = 0; i < inputTable().size(); ++i) {
            // Both ends are included in the draw, so minPos and maxPos can come up as well.
            std::uniform_int_distribution<std::int32_t> range(inputTable()[i].minPos,
                                                              inputTable()[i].maxPos);
            inputs.positions[i] = range(random);
        }
        std::string name;
        // 0 to 30 bytes: as long as a stored name may be, so no name is cut here.
        const std::size_t length = random() % 31;
        // Any of the 256 byte values, control characters and the bytes Windows-1252 leaves
        // undefined among them.
        for (std::size_t i = 0; i < length; ++i)
            name += static_cast<char>(random() % 256);
        const std::string utf8Name = cp1252ToUtf8(name);
        const std::string fragment = caseLinkFragment(utf8Name, inputs);
        const CaseLinkRead read = readCaseLink(fragment);
        ASSERT_TRUE(read.linked) << fragment << ": " << read.problem;
        ASSERT_EQ(read.linked->inputs, inputs);
        // Both sides pass through storedName because the link already holds '?' where a control
        // character stood, so the raw name could differ from the one read.
        ASSERT_EQ(storedName(read.linked->name), storedName(utf8Name));
        // What was read has to give the same fragment again, which means that a second trip
        // through a link changes nothing more.
        ASSERT_EQ(caseLinkFragment(read.linked->name, read.linked->inputs), fragment);
    }
}

// A link written before links carried a check: the same fields, version v1, no check.
std::string uncheckedLink(std::string_view utf8Name, const BudgetInputs& inputs) {
    // The check is what follows the last dot. From "v2.QQ.12000 ... 200.2cedb5f3" the count
    // rfind('.') - 2 takes everything after "v2" up to that dot, giving "v1.QQ.12000 ... 200".
    const std::string checked = caseLinkFragment(utf8Name, inputs);
    return "v1" + checked.substr(2, checked.rfind('.') - 2);
}

// Every character changed to each other one a link may hold, every character lost, one added:
// the check refuses them all, and the reason says so.
TEST(CaseLink, AnyDamagedCharacterFailsTheCheck) {
    // A begin weight of 450 puts a field ".450." into the link, which the last check of this test
    // shortens.
    const std::string good = caseLinkFragment("Steers", withPosition(InputId::beginWeight, 450));
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.";
    const std::string mismatch = "the link is damaged: what it holds does not match its check (a "
                                 "character was changed, added or lost)";
    std::vector<std::string> damaged;
    // Starts after "v2.", since damage to the version gives other reasons. The alphabet has 65
    // characters, so each place yields 64 changed links, one with the character lost and one with
    // a '7' put in before it.
    for (std::size_t at = 3; at < good.size(); ++at) {
        for (const char c : alphabet)
            if (c != good[at]) damaged.push_back(good.substr(0, at) + c + good.substr(at + 1));
        damaged.push_back(good.substr(0, at) + good.substr(at + 1));
        damaged.push_back(good.substr(0, at) + '7' + good.substr(at));
    }
    // The loop inserts only before a character, so an addition at the very end is made here.
    damaged.push_back(good + "0");
    int refused = 0;
    for (const std::string& link : damaged) {
        const CaseLinkRead read = readCaseLink(link);
        if (read.linked) ADD_FAILURE() << link << " was opened";
        // Counted before the continue below, so links refused for their number of fields are in
        // the total as well.
        refused += !read.linked;
        // Losing or adding a dot changes the number of fields, and the reason may name that
        // instead. The mismatch text goes on with "what it holds", so it does not match this
        // prefix and is still compared.
        if (read.problem.starts_with("the link is damaged: it holds")) continue; // a dot lost
        EXPECT_EQ(read.problem, mismatch) << link;
    }
    EXPECT_EQ(refused, static_cast<int>(damaged.size()));
    // ".450" cut to ".45": a different case the old links opened in silence.
    const std::size_t weight = good.find(".450.");
    ASSERT_NE(weight, std::string::npos);
    // weight + 4 is the dot after "450", so the field becomes ".45" and the number of fields stays
    // the same. Only the check can tell this link from a good one.
    EXPECT_EQ(readCaseLink(good.substr(0, weight) + ".45" + good.substr(weight + 4)).problem,
              mismatch);
}

// Such a link is opened in full, and the missing check is told through notice while the case
// itself stays usable.
TEST(CaseLink, LinksWithoutACheckStillOpenWithANotice) {
    const CaseLinkRead read = readCaseLink(
        "https://x.test/#" + uncheckedLink("Steers", withPosition(InputId::dailyGain, 35)));
    ASSERT_TRUE(read.linked) << read.problem;
    EXPECT_EQ(read.linked->name, "Steers");
    EXPECT_EQ(read.linked->inputs, withPosition(InputId::dailyGain, 35));
    EXPECT_EQ(read.notice, "This link was made before links carried a check: a character "
                           "changed in it could not be told. Share the case again for a link "
                           "with a check.");
}

// The fields of a link without a check, read as before: the reason of each refusal.
TEST(CaseLink, DamagedAndForeignLinksAreRefusedWithTheirReason) {
    // Without a check, each altered field reaches the reader's own test for that field, so its
    // particular reason can be compared.
    const std::string good = uncheckedLink("Steers", defaultCase().inputs);
    // Index 3 is the first character of the name, so the dot found is the one after it. The text
    // kept begins with that dot and can be put directly behind any other name.
    const std::string positions = good.substr(good.find('.', 3));
    const std::string damaged = "the link is damaged: ";
    // Builds the expected reason for one position from the input's name and the rest of the
    // sentence.
    const auto position = [&](const std::string& id, const std::string& what) {
        return damaged + "the position of " + id + what;
    };
    const std::string name = "v1.U3RlZXJz";
    // Splits the good link at its dots, replaces one field and joins them again. Field 0 is the
    // version, 1 the name and 2 the first position, so ADG, the fifth input, is field 6. The index
    // has to be within 0 to 18.
    const auto setField = [&](int index, const std::string& text) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            // At the last field find gives npos. npos - from is then more than what is left, and
            // substr takes the rest of the text, so the last field is kept before the loop ends.
            const std::size_t dot = good.find('.', from);
            fields.push_back(good.substr(from, dot - from));
            if (dot == std::string::npos) break;
            from = dot + 1;
        }
        fields[index] = text;
        std::string out = fields[0];
        for (std::size_t i = 1; i < fields.size(); ++i)
            out += "." + fields[i];
        return out;
    };
    struct Row {
        const char* name;
        std::string link;
        std::string problem;
    };
    const std::string foreign =
        "the link holds no case: its part after '#' does not begin with v2.";
    // "QR" decodes to the same byte as "QQ" but has a bit set beyond it, so each name has one
    // accepted spelling. Forty 'A's are 30 bytes and "QQ" adds the 31st. "YQli" holds a tab and
    // "YYE" the byte 0x81. 4294967296 is 2 to the power 32, which would wrap to 0 if it were cut
    // to 32 bits. The twenty-digit position is quoted in the message with its first twelve digits
    // only.
    const std::vector<Row> rows = {
        {"empty", "", foreign},
        {"an address without a fragment", "https://example.org/varelto/", foreign},
        {"an empty fragment", "https://example.org/#", foreign},
        {"another page's fragment", "https://example.org/#section-2", foreign},
        {"upper-case version", "V1" + good.substr(2), foreign},
        {"a newer version", "v3" + good.substr(2),
         "the link was made by another version of Varelto (v3): this one reads v2 and v1 links"},
        {"the version alone", "v1",
         damaged + "it holds 0 fields after the version, not 18 (the "
                   "name and 17 positions)"},
        {"the name alone", "v1.QQ",
         damaged + "it holds 1 field after the version, not 18 (the name and 17 positions)"},
        {"a checked link without its check", "v2" + good.substr(2),
         damaged + "what it holds does not match its check (a character was changed, added or "
                   "lost)"},
        {"a position missing", good.substr(0, good.rfind('.')),
         damaged + "it holds 17 fields after the version, not 18 (the name and 17 positions)"},
        {"a position over", good + ".0",
         damaged + "it holds 19 fields after the version, not 18 (the name and 17 positions)"},
        {"a trailing blank", good + " ", position("Misc", " ('200 ') is not a whole number")},
        {"padding", "v1.U3RlZXJzIQ==" + positions,
         damaged + "its case name is not written as a link writes it"},
        {"standard base64", "v1.+/8" + positions,
         damaged + "its case name is not written as a link writes it"},
        {"a lone sixth", "v1.U3RlZXJzI" + positions,
         damaged + "its case name is not written as a link writes it"},
        {"bits beyond the last byte", "v1.QR" + positions,
         damaged + "its case name is not written as a link writes it"},
        {"thirty-one bytes", "v1." + std::string(40, 'A') + "QQ" + positions,
         damaged + "its case name is longer than 30 characters"},
        {"a tab in the name", "v1.YQli" + positions,
         damaged + "its case name holds a character no case name holds"},
        {"a byte Windows-1252 leaves out", "v1.YYE" + positions,
         damaged + "its case name holds a character no case name holds"},
        {"a letter", setField(6, "3O"), position("ADG", " ('3O') is not a whole number")},
        {"empty position", setField(2, ""),
         position("rationCharge", " ('') is not a whole number")},
        {"a plus sign", setField(3, "+0"), position("dayYard", " ('+0') is not a whole number")},
        {"minus zero", setField(3, "-0"),
         position("dayYard", " ('-0') is not written as a link writes it (a leading zero or "
                             "sign)")},
        {"a leading zero", setField(4, "0650"),
         position("BeginWt", " ('0650') is not written as a link writes it (a leading zero or "
                             "sign)")},
        {"a decimal point is a field", setField(6, "3,0"),
         position("ADG", " ('3,0') is not a whole number")},
        {"beyond 32 bits", setField(2, "4294967296"),
         position("rationCharge", " ('4294967296') is far outside its range")},
        {"twenty digits", setField(4, "12345678901234567890"),
         position("BeginWt", " ('123456789012') is far outside its range")},
        {"below the range", setField(6, "0"),
         position("ADG", ", 0, is outside its range 1 to 100")},
        {"above the range", setField(6, "101"),
         position("ADG", ", 101, is outside its range 1 to 100")},
        {"above today's ranges", setField(5, "2501"),
         position("EndWt", ", 2501, is outside its range 0 to 2500")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CaseLinkRead read = readCaseLink(row.link);
        EXPECT_FALSE(read.linked);
        EXPECT_EQ(read.problem, row.problem);
    }
    // The unaltered link opens, so the refusals above come from the change made in each row and
    // not from the base link.
    ASSERT_TRUE(readCaseLink(good).linked);
    ASSERT_TRUE(readCaseLink(caseLinkFragment("Steers", defaultCase().inputs)).linked);
}

} // namespace
} // namespace varelto
