/*
 * Checks that withFullStop adds a full stop just when the last character sorts after ".", so an
 * empty message and one ending in ".", "!" or "-" come back unchanged, while a letter beyond ASCII
 * gets one.
 */
#include "model/messages.h"

#include <gtest/gtest.h>

namespace varelto {
namespace {

TEST(Messages, FullStopOnlyAfterACharacterSortingAfterIt) {
    const struct {
        const char* message;
        const char* shown;
    } rows[] = {
        {"File access denied", "File access denied."},
        {"I/O error 103", "I/O error 103."},
        {"Already.", "Already."},
        {"Odd!", "Odd!"},                             // "!" sorts before "."
        {"ends with a dash -", "ends with a dash -"}, // so does "-"
        {"Gr\u00f6\u00dfe \u00e4", "Gr\u00f6\u00dfe \u00e4."}, // a letter beyond ASCII
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(withFullStop(row.message), row.shown) << row.message;
}

} // namespace
} // namespace varelto
