// `varelto-cli report --pdf`: the file appears whole or not at all. A failure (full disk,
// missing folder, missing plugin) is a message and status 1, and the target keeps what it held.

#include "cli/cli.h"
#include "cli/pdf_output.h"
#include "cli_test_support.h"
#include "tests/support/command_output.h"
#include "tests/support/other_user.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace varelto {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing_support::commandOutput;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class PdfOutput : public testing::ScratchDir {
  protected:
    // Runs `sh -c script` with $CLI set to the program and the scratch folder as working
    // directory; the script writes the command's stderr to err.txt.
    Outcome runScript(const std::string& script, const std::string& cli = VARELTO_CLI) const {
        const std::string command =
            "cd '" + dir().string() + "' && CLI='" + cli + "' sh -c '" + script + "' 2>&1";
        Outcome outcome{};
        outcome.out = commandOutput(command, &outcome.status);
        outcome.err = readFile(dir() / "err.txt");
        fs::remove(dir() / "err.txt");
        return outcome;
    }
    Outcome pdfTo(const std::string& target) const {
        return runScript("$CLI report --pdf \"" + target + "\" 2>err.txt");
    }
    // The names in the scratch folder, besides the ones a test made itself.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(PdfOutput, ReplacesAnExistingFileWholeKeepingItsMode) {
    writeFile(dir() / "report.pdf", "old");
    fs::permissions(dir() / "report.pdf", fs::perms(0640));
    const Outcome outcome = pdfTo("report.pdf");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::string bytes = readFile(dir() / "report.pdf");
    EXPECT_TRUE(cli::pdfLooksComplete(bytes));
    EXPECT_EQ(fs::status(dir() / "report.pdf").permissions(), fs::perms(0640));
    EXPECT_EQ(leftovers(), std::vector<std::string>{"report.pdf"});
}

// Stopped at any moment, by SIGTERM or SIGKILL, the program leaves no temporary file: the
// report is the old one or the new one.
TEST_F(PdfOutput, AStoppedReportLeavesNoTemporaryFile) {
    const Outcome outcome = runScript(
        "for d in 0.02 0.05 0.1 0.15 0.2 0.3 0.4 0.6; do for s in TERM KILL; do "
        "$CLI report --pdf report.pdf 2>/dev/null & p=$!; sleep $d; kill -$s $p 2>/dev/null; "
        "wait $p; done; done; true");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    const std::vector<std::string> names = leftovers();
    EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"report.pdf"})
        << names.size() << " names, the first " << names.front();
    if (!names.empty()) {
        EXPECT_TRUE(cli::pdfLooksComplete(readFile(dir() / "report.pdf")));
    }
}

// Through a link the file it leads to is written into, never renamed over: the link, the file
// and its other names stay, and all of them see the page.
TEST_F(PdfOutput, ThroughALinkTheLinkedFileIsWrittenInPlace) {
    fs::create_directory(dir() / "real");
    writeFile(dir() / "real/real.pdf", "old");
    fs::create_hard_link(dir() / "real/real.pdf", dir() / "other.pdf");
    fs::create_directory_symlink("real", dir() / "folder");
    fs::create_symlink("real.pdf", dir() / "real/link.pdf");
    ASSERT_EQ(pdfTo("folder/link.pdf").status, 0);
    EXPECT_TRUE(fs::is_symlink(dir() / "real/link.pdf"));
    EXPECT_TRUE(cli::pdfLooksComplete(readFile(dir() / "real/real.pdf")));
    EXPECT_EQ(readFile(dir() / "other.pdf"), readFile(dir() / "real/real.pdf"));
    // A link to no file yet: the file is made where it points.
    fs::create_symlink("fresh.pdf", dir() / "real/new.pdf");
    ASSERT_EQ(pdfTo("folder/new.pdf").status, 0);
    EXPECT_TRUE(fs::is_symlink(dir() / "real/new.pdf"));
    EXPECT_TRUE(cli::pdfLooksComplete(readFile(dir() / "real/fresh.pdf")));
}

// Another user's link in a folder others may write, on the last name or on a folder of the
// path, is not followed, whoever runs the command and whatever the kernel's own rule: the
// command stops naming it, and neither the file it leads to nor the folder changes.
TEST_F(PdfOutput, AnotherUsersLinkInASharedFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    fs::create_directory(dir() / "private");
    fs::permissions(dir() / "private", fs::perms(0700));
    writeFile(dir() / "private/precious", "keep");
    fs::create_directory(dir() / "shared");
    fs::permissions(dir() / "shared", fs::perms(01777));
    const auto theirs = [&](const fs::path& to, const char* at) {
        fs::create_symlink(to, dir() / at);
        ASSERT_EQ(::lchown((dir() / at).c_str(), 65534, 65534), 0);
    };
    theirs(dir() / "private/precious", "shared/report.pdf");
    theirs(dir() / "private", "shared/folder");
    for (const char* target : {"shared/report.pdf", "shared/folder/precious"}) {
        SCOPED_TRACE(target);
        const Outcome outcome = pdfTo(target);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("symbolic link of another user"), std::string::npos)
            << outcome.err;
        EXPECT_EQ(readFile(dir() / "private/precious"), "keep");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir() / "private"), fs::directory_iterator()),
              1);
}

// Each failure: status 1, one line on stderr naming the file and the reason, nothing on stdout.
struct FailureCase {
    const char* name;
    const char* target;
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PdfFailure : public PdfOutput, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PdfFailure, IsAMessageAndStatusOne) {
    const FailureCase& c = GetParam();
    const Outcome outcome = pdfTo(c.target);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("Cannot write '" + std::string(c.target) + "': ", 0), 0u)
        << outcome.err;
    EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PdfFailure,
    ::testing::Values(FailureCase{"FullDevice", "/dev/full", "No space left on device"},
                      FailureCase{"MissingFolder", "no/such/folder/report.pdf", "File not found"},
                      FailureCase{"FolderAsTarget", ".", "Is a directory"}),
    [](const auto& row) { return std::string(row.param.name); });

// A page cut short by a full file system: the kernel's file-size limit stands in for the full
// disk anywhere (SIGXFSZ ignored, so the write fails with EFBIG as it would with ENOSPC).
TEST_F(PdfOutput, FileCutShortLeavesTheOldFile) {
    writeFile(dir() / "report.pdf", "old");
    const Outcome outcome =
        runScript("trap \"\" XFSZ; ulimit -f 4; $CLI report --pdf report.pdf 2>err.txt");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("Cannot write 'report.pdf': ", 0), 0u) << outcome.err;
    EXPECT_EQ(readFile(dir() / "report.pdf"), "old");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"report.pdf"});
}

TEST_F(PdfOutput, FullFileSystemLeavesTheOldFile) {
    // A 64 KiB tmpfs in a mount namespace of its own, nearly filled, with a report already in
    // it; the new page does not fit.
    const std::string script =
        "unshare -m true 2>/dev/null || exit 77; "
        "mkdir fs && unshare -m sh -c \"mount -t tmpfs -o size=64k tmpfs fs || exit 77; "
        "printf old >fs/report.pdf; dd if=/dev/zero of=fs/filler bs=1k count=56 2>/dev/null; "
        "\\$CLI report --pdf fs/report.pdf 2>err.txt; echo status=\\$?; "
        "cat fs/report.pdf; echo; ls -A fs\"";
    const Outcome outcome = runScript(script);
    if (outcome.status == 77)
        GTEST_SKIP() << "no private mount namespace with a tmpfs here (needs root outside a "
                        "chroot or container); FileCutShortLeavesTheOldFile covers the fault";
    EXPECT_EQ(outcome.out, "status=1\nold\nfiller\nreport.pdf\n");
    EXPECT_EQ(outcome.err.rfind("Cannot write 'fs/report.pdf': ", 0), 0u) << outcome.err;
}

TEST_F(PdfOutput, ReadOnlyFileIsNotReplaced) {
    // As a user the file's bits refuse (root may write anything), in a folder that user may
    // write: the rename would succeed, so the program must refuse before it. The program and
    // its plugin run from copies that user can reach.
    const auto as = testing_support::asUserTheBitsStop();
    if (!as) GTEST_SKIP() << *testing_support::otherUserUnavailable();
    fs::permissions(dir(), fs::perms::all);
    const fs::path cli =
        testing_support::copyForOtherUser({VARELTO_CLI, VARELTO_PDF_PLUGIN}, dir() / "bin");
    writeFile(dir() / "report.pdf", "old");
    fs::permissions(dir() / "report.pdf", fs::perms(0444));
    const Outcome outcome = runScript(*as + "$CLI report --pdf report.pdf 2>err.txt", cli.string());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Cannot write 'report.pdf': Permission denied\n");
    EXPECT_EQ(readFile(dir() / "report.pdf"), "old");
}

TEST_F(PdfOutput, PluginBehindAFolderItCannotSearchIsMissing) {
    // A user runs the program from a folder it may enter, beside a plugin folder it may not:
    // the search reports the plugin as missing, naming where it looked.
    const auto as = testing_support::asUserTheBitsStop();
    if (!as) GTEST_SKIP() << *testing_support::otherUserUnavailable();
    fs::permissions(dir(), fs::perms::all);
    const fs::path cli = testing_support::copyForOtherUser({VARELTO_CLI}, dir() / "bin");
    // The package's plugin folder, relative to the program's, exists but no one may search it.
    fs::create_directories(dir() / "lib" / "varelto" / "plugins");
    fs::copy_file(VARELTO_PDF_PLUGIN, dir() / "lib" / "varelto" / "plugins" / "varelto-pdf.so");
    fs::permissions(dir() / "lib", fs::perms::none);
    const Outcome outcome = runScript(*as + "$CLI report --pdf report.pdf 2>err.txt", cli.string());
    fs::permissions(dir() / "lib", fs::perms::owner_all); // for the scratch folder's removal
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("PDF output is not available: the plugin varelto-pdf.so is not "
                                "installed (looked in " +
                                    (dir() / "bin").string() + " and ",
                                0),
              0u)
        << outcome.err;
}

TEST_F(PdfOutput, MissingPluginIsNamed) {
    // The program on its own, away from its plugin.
    fs::copy_file(VARELTO_CLI, dir() / "varelto-cli");
    writeFile(dir() / "report.pdf", "old");
    const Outcome outcome = runScript("./varelto-cli report --pdf report.pdf 2>err.txt",
                                      (dir() / "varelto-cli").string());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("PDF output is not available: the plugin varelto-pdf.so is not "
                                "installed (looked in " +
                                    dir().string() + " and ",
                                0),
              0u)
        << outcome.err;
    EXPECT_EQ(readFile(dir() / "report.pdf"), "old");
}

TEST_F(PdfOutput, EveryCutShortFileIsIncomplete) {
    ASSERT_EQ(pdfTo("report.pdf").status, 0);
    const std::string bytes = readFile(dir() / "report.pdf");
    ASSERT_TRUE(cli::pdfLooksComplete(bytes));
    // Every length that loses a byte of the trailer, 50 spread over the rest, and a file with
    // a block missing from its middle (a failed write that later ones got past).
    const std::size_t whole = bytes.find_last_not_of("\r\n") + 1;
    for (std::size_t length = whole - 200; length < whole; ++length)
        EXPECT_FALSE(cli::pdfLooksComplete(bytes.substr(0, length))) << length;
    for (std::size_t length = 0; length < whole - 200; length += whole / 50)
        EXPECT_FALSE(cli::pdfLooksComplete(bytes.substr(0, length))) << length;
    const std::size_t half = bytes.size() / 2;
    EXPECT_FALSE(cli::pdfLooksComplete(bytes.substr(0, half) + bytes.substr(half + 4096)));
}

} // namespace
} // namespace varelto
