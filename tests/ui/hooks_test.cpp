// The dialog hook: message boxes, file dialogs and the folder browser answered and recorded.
#include "ui_test_env.h"

namespace {
using HooksTest = UiTest;

// Creates an empty file, or empties an existing one. A failure to open is ignored, so it shows
// only in the test that needs the file.
void Touch(const std::string& path)
{
    if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
}

struct BoxCase {
    const char* name;
    UINT type;
    int scripted;  // 0: unscripted
    int expected;
};

// Each case shows exactly one box, so the record at index 0 belongs to the call under test.
class MessageBoxes : public UiTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxes, RecordTextCaptionAndTypeAndReturnTheAnswer)
{
    const BoxCase& c = GetParam();
    // The answer must be queued before the box is shown, because AfxMessageBox returns at once
    // with whatever the hook has ready.
    if (c.scripted) m_hook.AnswerMessageBox(c.scripted);
    const std::string text = "Converting, Please stop the task first! ";
    EXPECT_EQ(AfxMessageBox(text, c.type), c.expected);
    std::vector<MessageBoxRecord> boxes = m_hook.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);  // exactly, trailing blank included
    EXPECT_EQ(boxes[0].caption, AfxGetAppName());
    EXPECT_EQ(boxes[0].type, c.type);
}

// Without a scripted answer the hook picks the agreeing button, IDOK or IDYES, so code under test
// goes ahead unless a test says otherwise. MB_OK is 0, so MB_ICONINFORMATION alone is a box with
// just an OK button.
INSTANTIATE_TEST_SUITE_P(
    Hooks, MessageBoxes,
    testing::Values(BoxCase{"OkDefault", MB_OK, 0, IDOK}, BoxCase{"WarningOk", MB_OK | MB_ICONWARNING, 0, IDOK},
                    BoxCase{"YesNoDefaultsToYes", MB_YESNO | MB_ICONQUESTION, 0, IDYES},
                    BoxCase{"YesNoAnsweredNo", MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
                    BoxCase{"OkCancelAnsweredCancel", MB_OKCANCEL | MB_ICONERROR, IDCANCEL, IDCANCEL},
                    BoxCase{"Information", MB_ICONINFORMATION, 0, IDOK}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(HooksTest, CaptionIsTheApplicationName)
{
    // The application object supplies the name that AfxMessageBox uses as its caption, so it is
    // created before the box is shown.
    CWinApp app("Morvane");
    AfxMessageBox("Fail to read register!  ");
    ASSERT_EQ(m_hook.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_hook.MessageBoxes()[0].caption, "Morvane");
    EXPECT_EQ(m_hook.MessageBoxes()[0].text, "Fail to read register!  ");
}

TEST_F(HooksTest, FileDialogReturnsTheChosenPathsInOrder)
{
    // The first path sorts after the second, so the comparison below would fail if the dialog
    // sorted the names instead of keeping their order.
    std::string a = m_temp.File("b.wmv"), b = m_temp.File("a.asf");
    for (const auto& p : {a, b}) Touch(p);
    m_hook.AnswerFileDialog({a, b});
    char buffer[1024] = "";
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "WMV/ASF file(*.wmv,*.asf,*.asx)|*.wmv;*.asf;*.asx||");
    dlg.m_ofn.lpstrTitle = "Add video files";
    // The dialog writes into the caller's array, so the buffer must outlive DoModal and nMaxFile
    // must give its real size.
    dlg.m_ofn.lpstrFile = buffer;
    dlg.m_ofn.nMaxFile = sizeof buffer;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::string> got;
    // GetNextPathName returns the path at pos and moves pos on; it becomes null after the last
    // path, which ends the loop.
    for (POSITION pos = dlg.GetStartPosition(); pos;) got.push_back(dlg.GetNextPathName(pos));
    EXPECT_EQ(got, (std::vector<std::string>{a, b}));
    std::vector<FileDialogRecord> shown = m_hook.FileDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].open);
    EXPECT_EQ(shown[0].title, "Add video files");
    EXPECT_EQ(shown[0].filter, "WMV/ASF file(*.wmv,*.asf,*.asx)|*.wmv;*.asf;*.asx||");
    // The caller's buffer holds the folder, then each name, as Windows lays them out.
    EXPECT_EQ(std::string(buffer), m_temp.Path().string());
}

TEST_F(HooksTest, FileDialogRefusesNamesThatDoNotFitTheBuffer)
{
    std::string longName = m_temp.File(std::string(200, 'x') + ".wmv");
    Touch(longName);
    // Each name has 200 + 4 = 204 characters. Six of them with their terminators need 6 * 205 =
    // 1230, more than the limit of 1024 even before the folder is counted.
    m_hook.AnswerFileDialog({longName, longName, longName, longName, longName, longName});
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, "WMV|*.wmv||");
    dlg.m_ofn.nMaxFile = 1024;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // DoModal returns IDCANCEL for a user's cancel and for an error alike; only this code tells
    // them apart.
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_TRUE(dlg.GetPathNames().empty());
}

TEST_F(HooksTest, FileDialogCancelledAndMissingFiles)
{
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);  // unscripted: cancel
    // The path is scripted but never created, so OFN_FILEMUSTEXIST turns the answer into a cancel.
    m_hook.AnswerFileDialog({m_temp.File("missing.wmv")});
    CFileDialog mustExist(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
    EXPECT_EQ(mustExist.DoModal(), IDCANCEL);
}

TEST_F(HooksTest, FolderBrowserAnsweredAndCancelled)
{
    // The answer ends in a slash, but the path read back below must not have one.
    m_hook.AnswerFolderBrowser(m_temp.Path().string() + "/");
    BROWSEINFO info;
    info.lpszTitle = "Select output videos folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    PIDLIST_ABSOLUTE item = SHBrowseForFolder(&info);
    ASSERT_TRUE(item);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(item.get(), path));
    EXPECT_EQ(std::string(path), m_temp.Path().string());
    // One scripted answer serves one call. This second call finds none and is cancelled, yet it is
    // still recorded, which makes two entries.
    EXPECT_FALSE(SHBrowseForFolder(&info));  // unscripted: cancelled
    std::vector<FolderBrowserRecord> shown = m_hook.FolderBrowsers();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Select output videos folder");
    EXPECT_EQ(shown[0].flags, BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS);
}

TEST_F(HooksTest, BeepIsRecorded)
{
    MessageBeep(0);
    // The braces build a list with one element of value 0, not an empty list.
    EXPECT_EQ(m_hook.Beeps(), std::vector<UINT>{0});
}
}  // namespace
