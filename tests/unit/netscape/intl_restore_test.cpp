// intl_restore_test.cpp: what the uninstall takes for the installer's own in
// [INTL]: its lines, and the comments they turned old entries into; and what it
// leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "changes/backup.h"
#include "changes/ini_rewrite.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "netscape/intl_restore.h"
#include "netscape/intl_rewriter.h"
#include "tests/unit/run_support.h"
#include "text/text_file.h"
#include "model/install_record.h"

namespace {

class IntlRestoreTest : public RunTest {
protected:
    // The survey and, when it finds the installer's lines, the rewrite; gives the
    // survey's verdict.
    std::string Restore(const std::string& ini) {
        WriteFile("NETSCAPE/NETSCAPE.INI", ini);
        NetscapeIniPath = T("C:\\NETSCAPE\\NETSCAPE.INI");
        NetscapeBackupName = T("NETSCAPE.S00");
        NetscapeChangeDue = false;
        ReadInstallRecord();  // none: the rules without a record
        TextFile file;
        OpenTextForChecking(file, NetscapeIniPath);
        Console.clear();
        FindNetscapeRemovals(file);
        CloseTextFile(file);
        std::string verdict = Console;
        if (NetscapeChangeDue) {
            std::filesystem::remove(HostPath("FONTS/NETSCAPE.S00"));
            RestoreNetscapeFonts();
        }
        return verdict;
    }
};

TEST_F(IntlRestoreTest, TheInstallersLinesGoAndTheOldEntriesComeBack) {
    const std::string P = S(Font0Line(1)) + "\r\n", F1 = S(Font1Line()) + "\r\n", P5 = S(Font0Line(5)) + "\r\n";
    const std::string found = "Checking Netscape fonts .. Found  the fonts of this program\r\n";
    const std::string none = "Checking Netscape fonts .. No fonts of this program\r\n";
    struct Case {
        std::string name, before, after, verdict, proportional, fixed;
    } cases[] = {
        {"one treated body", "[Main]\r\n[INTL]\r\n;font0=iso-8859-1,Arial,12,Courier,10\r\n;x=1\r\n" + P + F1 +
             "\r\n[Viewers]\r\n",
         "[Main]\r\n[INTL]\r\nfont0=iso-8859-1,Arial,12,Courier,10\r\nx=1\r\n\r\n[Viewers]\r\n", found, "Arial",
         "Courier"},
        {"the charset list stays, without Font1=", "[INTL]\r\nUnicodeConversionCharsetList=x\r\n" + P5,
         "[INTL]\r\nUnicodeConversionCharsetList=x\r\n", found, "", ""},
        {"a body of the user's keeps its comments",
         "[INTL]\r\n;keep=1\r\n[Other]\r\n[INTL]\r\n;font0=a,B,1\r\n" + P,
         "[INTL]\r\n;keep=1\r\n[Other]\r\n[INTL]\r\nfont0=a,B,1\r\n", found, "B", ""},
        {"a line holding [ ends the body", "[INTL]\r\n" + P + "; see [x]\r\n;y=2\r\n",
         "[INTL]\r\n; see [x]\r\n;y=2\r\n", found, "", ""},
        {"the installer's lines of an earlier run, commented out by a later one, go too",
         "[INTL]\r\nfont0=a,UnicodeConversionCharsetList\r\n;" + P + P,
         "[INTL]\r\nfont0=a,UnicodeConversionCharsetList\r\n", found, "", ""},
        {"nothing of the installer's", "[INTL]\r\n;font0=a,B,1,C,2\r\nfont0=x\r\n", "", none, "", ""},
        {"a Font0= line that is not the installer's", "[INTL]\r\nFont0=iso-8859-1,Dururerur Euro,12\r\n", "", none,
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Restore(c.before), c.verdict);
        EXPECT_EQ(ReadFile("NETSCAPE/NETSCAPE.INI"), c.after.empty() ? c.before : c.after);
        EXPECT_EQ(S(OldProportionalFace()), c.proportional);
        EXPECT_EQ(S(OldFixedFace()), c.fixed);
    }
}

}  // namespace
