/*
 * Walks the help captions by index, casting each one to its input or output id, and requires more
 * than 20 characters and no newline; a failure prints the id from the matching table. The About
 * text must be empty at exactly the odd indexes, so text and separator lines alternate.
 */
#include "screen/help_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace varelto {
namespace {

TEST(HelpTexts, EveryInputAndResultCaptionExplainsItselfOnOneLine) {
    for (int i = 0; i < kInputCount; ++i) {
        const std::string_view text = inputHelpText(static_cast<InputId>(i));
        EXPECT_GT(text.size(), 20u) << inputTable()[static_cast<std::size_t>(i)].id;
        EXPECT_EQ(text.find('\n'), std::string_view::npos)
            << inputTable()[static_cast<std::size_t>(i)].id;
    }
    for (int i = 0; i < kOutputCount; ++i) {
        const std::string_view text = resultHelpText(static_cast<OutputId>(i));
        EXPECT_GT(text.size(), 20u) << outputTable()[static_cast<std::size_t>(i)].id;
        EXPECT_EQ(text.find('\n'), std::string_view::npos)
            << outputTable()[static_cast<std::size_t>(i)].id;
    }
}

TEST(HelpTexts, AboutKeepsItsEmptySeparatorLines) {
    const auto& lines = aboutLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].empty(), i % 2 == 1) << "line " << i + 1;
}

} // namespace
} // namespace varelto
