/*
 * Adds a warehouse choice and a progress bar to the sheet import dialog and hands the import
 * itself to GoodsImport::Run. The warehouse counts only while the stock quantity is mapped:
 * MappingChanged shows or hides it, ReadyToImport insists on it, and Import passes it on, or an
 * empty one without a quantity.
 */
#include "masterdata/goodsadmin/TF_M_Input_new.h"

#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "masterdata/goodsadmin/GoodsImport.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

TF_M_Input_new::TF_M_Input_new(QWidget* parent)
    : TSheetImportDialog(QStringLiteral("F_M_Input_new"), QStringLiteral("导入商品信息"), GoodsImport::FieldCaptions(),
                         GoodsImport::kCode, parent)
{
    Label3 = new QLabel(QStringLiteral("存放仓库："), MappingBox);
    ComboBox1 = new QComboBox(MappingBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(UserWareList);
    // Nothing is preselected, so the operator has to pick the warehouse knowingly before
    // ReadyToImport lets stock through.
    ComboBox1->setCurrentIndex(-1);
    auto* wareRow = new QHBoxLayout;
    wareRow->addWidget(Label3);
    wareRow->addWidget(ComboBox1, 1);
    MappingLayout->addLayout(wareRow);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    ButtonLayout->insertWidget(0, ProgressBar1, 1);
    // Run again now that the label and the box exist, so that their visibility fits the mapping
    // already proposed.
    MappingChanged();
    resize(600, 620);
}

void TF_M_Input_new::MappingChanged()
{
    if (!Label3) return; // the base proposes the mapping before the warehouse exists
    const bool shown = Mapping().IsMapped(GoodsImport::kQuantity);
    Label3->setVisible(shown);
    ComboBox1->setVisible(shown);
}

bool TF_M_Input_new::ReadyToImport()
{
    if (Mapping().IsMapped(GoodsImport::kQuantity) && ComboBox1->currentText().trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("导入的药品有库存数量，请选择存放仓库！"), QStringLiteral("系统信息"), this);
        ComboBox1->setFocus();
        return false;
    }
    return true;
}

void TF_M_Input_new::Import(const Sheet& sheet, const ExcelColumnMapping& map, const LogLine& log)
{
    const bool withStock = map.IsMapped(GoodsImport::kQuantity);
    GoodsImport::Run(sheet, map, withStock ? ComboBox1->currentText() : QString(), log, [this](int row, int last) {
        // Row 1 holds the headers: with a last row of 11 the maximum is 10, and row 11 fills the
        // bar. At least 1, because Qt shows a range of 0 to 0 as a busy bar.
        ProgressBar1->setMaximum(std::max(1, last - 1));
        ProgressBar1->setValue(row - 1);
        // Lets the bar repaint during the import; user input is held back so that no click reaches
        // the dialog meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (DM && DM->ADOspxx.Created() && DM->ADOspxx->Active() && !DM->ADOspxx->IsEmpty()) DM->ADOspxx->Open();
}
