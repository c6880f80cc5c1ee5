// The print after a posting that goes through the print dialog reaches it through the installed
// print routines: the repair order's print shows the dialog, where the operator can choose a PDF file
// instead of a printer (also on a machine without any printer); the file is written with the order.

#include "appkit/docs/TF_Hint.h"
#include "appkit/partners/TF_SelectKh.h"
#include "core/dm/Globals.h"
#include "platform/widgets/DataGrid.h"
#include "printing/DocumentPrint.h"
#include "repair/RepairLinesPanel.h"
#include "repair/TF_wx_wxd.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PdfText.h"
#include "tests/harness/SessionTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture seeds the goods, stock, customer, employee and settlement account for a repair
// order, and the test fills the order window and posts it with a single key. Modal dialogs block
// the call that opens them, so each answer is scripted before the step that brings its dialog up.
// The outcome is then read from three places: the message boxes shown, the posted rows in the
// database and the text of the PDF file.
class PrintDialogAfterPosting : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        Printing::InstallDefaultTemplates();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, Kc_SP, P_RetailPrice)"
                            " values ('P1', '机油滤芯', '个', '加权平均法', 0, 15)"));
        // The 10 in stock cover the 2 that the order takes.
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'P1', 10, 8)"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Linkman, C_Tel, C_Stop, C_Money, CarNO)"
                            " values ('K2', '李四', 'LS', '李女士', '139', 0, 0, '')"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }
};

TEST_F(PrintDialogAfterPosting, TheRepairOrderPrintsThroughThePrintDialogIntoAPdfFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file lies in the temporary directory, which is removed with everything in it when dir
    // goes out of scope, so it must be read before the test ends.
    const QString pdf = dir.filePath(QStringLiteral("维修单.pdf"));
    auto w = yytest::showWindow<TF_wx_wxd>();
    // The window already has its number when it opens. The line below is inserted under that
    // number and the logged-in user's name, which ties it to this order.
    const QString number = w->Sheet().Number();
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name) values (:v0, 'P1', 2, 15, 'admin')"), {number});
    // The row went straight into the table behind the window's back, so the panel has to read it
    // again before posting.
    w->Lines->Reload();
    yytest::MsgBoxScript boxes;
    yytest::ModalScript modal;
    // The picker opens inside LookupCustomer, so its answer is registered first. Return in its
    // search box takes the customer found, and the K2 checked afterwards shows that the name led
    // to the right record.
    modal.on(QStringLiteral("F_SelectKh"), [](QWidget* d) {
        auto* picker = static_cast<TF_SelectKh*>(d);
        picker->AdvEdit1->setFocus();
        QTest::keyClick(picker->AdvEdit1, Qt::Key_Return);
    });
    w->LookupCustomer(QStringLiteral("李四"));
    ASSERT_EQ(w->CustomerId, QStringLiteral("K2"));
    for (QComboBox* box : {w->AdvComboBox1, w->AdvComboBox2, w->AdvComboBox3})
        box->setCurrentIndex(0);
    w->CheckBox1->setChecked(true);
    w->CheckBox2->setChecked(true);

    QString printerShown;
    // Both answers must be in place before F5 is sent below, since the hint and the print dialog
    // come up while that key press is still being handled.
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
             auto* hint = static_cast<TF_Hint*>(d);
             hint->RadioButton2->setChecked(true);
             yytest::press(hint, Qt::Key_F5);
         })
        .on(QStringLiteral("PrintDialog"), [&](QDialog* d) {
            // The operator chooses a PDF file for the print.
            auto* dialog = qobject_cast<QPrintDialog*>(d);
            // A failure here leaves only this handler, not the test; printerShown then stays empty
            // and the check after posting fails too.
            ASSERT_TRUE(dialog);
            // This is the printer object the dialog was opened for, not a copy, so the format and
            // file name set on it hold for the print that follows.
            QPrinter* printer = dialog->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printerShown = QStringLiteral("shown");
            // Calling done closes the dialog with the accepted result directly, without the
            // processing that accept does on the dialog's own controls.
            dialog->done(QDialog::Accepted);
        });
    yytest::keyToFocus(Qt::Key_F5, w.get());
    // Nothing pending means that the customer picker, the hint and the print dialog all appeared
    // and were answered.
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(printerShown, QStringLiteral("shown")) << "the print dialog came up";
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    // The single line staged above must give exactly one posted row under the same number.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK where id = :v0 and dj_zt = 4"), {number}).toInt(), 1);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << "the print went into the file chosen";
    const QString text = yytest::PdfText(pdf);
    // The number and the customer's name show that the file holds this order's data and not just
    // an empty form.
    EXPECT_TRUE(text.contains(number)) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("李四"))) << qPrintable(text);
}

} // namespace
