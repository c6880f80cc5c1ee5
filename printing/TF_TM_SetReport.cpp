/*
 * Builds the dialog that picks a label template and what a label prints as its code. The
 * constructor fills the widgets from the stored template and the global LabelCodeMode, and from
 * then on the widgets hold the pending choice. Button1Click checks the right, reads both values
 * back and saves them in one call, while DesignClick uses the combo box alone and does not save
 * the choice.
 */
#include "printing/TF_TM_SetReport.h"

#include "appkit/PrintDispatch.h"
#include "appkit/SaveAction.h"
#include "appkit/auth/CheckRight.h"
#include "core/dm/Globals.h"
#include "printing/BarcodePicture.h"
#include "printing/LabelPrint.h"
#include "printing/LabelSettings.h"
#include "printing/SaveExitButtons.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_TM_SetReport::TF_TM_SetReport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_TM_SetReport"));
    setWindowTitle(QStringLiteral("条码设置"));
    auto* top = new QVBoxLayout(this);

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("选择使用的条码类型："), this));
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setMinimumWidth(180);
    AdvComboBox1->addItems(Printing::LabelTemplateNames());
    // findText gives -1 when the stored template is no longer in the list. The box then shows no
    // selection instead of silently taking the first template, and DesignClick does nothing until
    // one is picked.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(Printing::ChosenLabelTemplate()));
    choice->addWidget(AdvComboBox1, 1);
    Label_Design = new QPushButton(QStringLiteral("设计条码报表"), this);
    Label_Design->setObjectName(QStringLiteral("Label_Design"));
    Label_Design->setFlat(true);
    Label_Design->setCursor(Qt::PointingHandCursor);
    Label_Design->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
    // Push buttons in a QDialog are auto-default, so without this Enter in the dialog could open
    // the designer.
    Label_Design->setAutoDefault(false);
    choice->addWidget(Label_Design);
    top->addLayout(choice);

    auto* modes = new QGroupBox(this);
    auto* modeLayout = new QVBoxLayout(modes);
    // The buttons share the parent modes, which makes Qt treat them as one exclusive group:
    // checking one unchecks the others.
    auto radio = [this, modes, modeLayout](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, modes);
        r->setObjectName(QLatin1String(name));
        modeLayout->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("打印时只打印条码"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("打印时只打印商品编号"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("条码为空是打商品编号"));
    (LabelCodeMode == 1 ? RadioButton2 : LabelCodeMode == 2 ? RadioButton3 : RadioButton1)->setChecked(true);
    top->addWidget(modes);

    // An illustration of a goods label's barcode.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(Printing::BarcodePicture(QStringLiteral("6901234567892"), 300, 80));
    top->addWidget(picture, 0, Qt::AlignHCenter);

    auto* note = new QLabel(QStringLiteral("如果用户使用的条码没有在上面列表中，请与软件销售商联系。"), this);
    note->setObjectName(QStringLiteral("Label_Note"));
    top->addWidget(note);

    const ButtonRow row = Printing::AddSaveExitButtons(this, top, [this] { Button1Click(); });
    Button1 = row.Button(QStringLiteral("Button1"));
    Button2 = row.Button(QStringLiteral("Button2"));

    connect(Label_Design, &QPushButton::clicked, this, &TF_TM_SetReport::DesignClick);
}

// Reverses the mapping the constructor uses to check a button: RadioButton2 gives 1, RadioButton3
// gives 2, and 0 covers everything else. Change both places together.
int TF_TM_SetReport::CodeMode() const
{
    return RadioButton2->isChecked() ? 1 : RadioButton3->isChecked() ? 2 : 0;
}

void TF_TM_SetReport::DesignClick()
{
    const QString name = AdvComboBox1->currentText().trimmed();
    // With no template selected the text is empty and there is no design to open.
    if (name.isEmpty()) return;
    OpenReportDesigner(Printing::LabelDesignName(name), this);
}

void TF_TM_SetReport::Button1Click()
{
    // The template and the code mode hold for every operator.
    if (!CheckRight(Right::Setup_Parameters, this)) return;
    const QString name = AdvComboBox1->currentText();
    const int mode = CodeMode();
    SaveMessages messages;
    messages.done = QStringLiteral("保存完成！");
    // A false result leaves the dialog open with the choices intact; it closes as accepted only
    // after the save succeeded.
    if (!SaveWithWait(this, [&] { Printing::SaveLabelSettings(name, mode); }, messages)) return;
    accept();
}
