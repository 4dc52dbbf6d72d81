// The wizard layer under Wine: what a page's answer to becoming current does
// when the user presses Next or Back. A page accepts; refuses, and the page
// the user came from stays; or sends the sheet to another page instead.
#include "installer/framework/PropertySheet.h"

#include <gtest/gtest.h>

#include <atomic>

#include "installer/resources/resource.h"
#include "tests/installer/support/WizardRun.h"

namespace {

enum Answer { kAccept, kRefuse, kFirstInstead, kLastInstead };

class AnsweringPage : public CPropertyPage {
public:
    explicit AnsweringPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

    Answer answer = kAccept;
    std::atomic<int> activations{0};

protected:
    const CPropertyPage* OnSetActive() override {
        GetParentSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        const CPropertyPage* accepted = CPropertyPage::OnSetActive();
        ++activations;
        switch (answer) {
        case kRefuse:
            return nullptr;
        case kFirstInstead:
            return GetParentSheet()->GetPage(0);
        case kLastInstead:
            return GetParentSheet()->GetPage(2);
        default:
            return accepted;
        }
    }
};

// Three pages on templates the test program carries.
class AnsweringSheet : public CPropertySheet {
public:
    explicit AnsweringSheet(UINT startPage) : CPropertySheet(IDS_SETUP_CAPTION, nullptr, startPage) {
        m_psh.dwFlags |= PSH_WIZARD;
        for (AnsweringPage* page : pages) AddPage(page);
    }

    AnsweringPage first{IDD_WELCOME};
    AnsweringPage middle{IDD_CONFIRM};
    AnsweringPage last{IDD_FINISH_SUCC};
    AnsweringPage* const pages[3] = {&first, &middle, &last};
};

bool WaitForActivation(const AnsweringPage& page) {
    for (int i = 0; i < 500 && page.activations == 0; ++i) Sleep(10);
    return page.activations != 0;
}

// The system's own refusal (-1) moves on in the direction the user went; a
// refusal must keep the page the user left, both ways.
TEST(PropertySheetTest, TheMiddlePageAnswersNextAndBack) {
    struct AnswerCase {
        const char* what;
        UINT start;
        int button;
        Answer answer;
        int shown;
    };
    const AnswerCase cases[] = {
        {"Next, accepted", 0, PSBTN_NEXT, kAccept, 1},
        {"Next, refused", 0, PSBTN_NEXT, kRefuse, 0},
        {"Back, refused", 2, PSBTN_BACK, kRefuse, 2},
        {"Next, the last page instead", 0, PSBTN_NEXT, kLastInstead, 2},
        {"Back, the first page instead", 2, PSBTN_BACK, kFirstInstead, 0},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        AnsweringSheet sheet(c.start);
        sheet.middle.answer = c.answer;
        RunSheet(sheet, [&](WizardDriver& wizard) {
            // The driver's thread does not see the trace above.
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(wizard.WaitForPage(static_cast<int>(c.start)));
            wizard.Press(c.button);
            ASSERT_TRUE(WaitForActivation(sheet.middle));
            EXPECT_TRUE(wizard.WaitForPage(c.shown)) << "page " << wizard.CurrentPage();
            // A page the sheet stays on or returns to is activated once more.
            const AnsweringPage& left = *sheet.pages[c.start];
            EXPECT_EQ(c.shown == static_cast<int>(c.start) ? 2 : 1, left.activations.load());
        });
        EXPECT_EQ(1, sheet.middle.activations.load());
    }
}

// Before any page has been shown there is none to stay on: a refusing first
// page lets the system move on to the next.
TEST(PropertySheetTest, RefusingOpeningPageGivesWayToTheNext) {
    AnsweringSheet sheet(0);
    sheet.first.answer = kRefuse;
    RunSheet(sheet, [&](WizardDriver& wizard) {
        EXPECT_TRUE(wizard.WaitForPage(1));
        EXPECT_EQ(1, sheet.first.activations.load());
    });
}

}  // namespace
