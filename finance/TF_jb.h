#pragma once
// "当班营业数据" (TF_jb), the shift handover, docked (toolbar F7): the figures of the interval
// and operator chosen ("查询") on the handover sheet "操作员交班统计" in the window's own preview;
// "打印" prints that sheet at once, without a print dialog; "开始交班" asks every open work window
// whether it may close, then lets the next operator log in (TF_Login in its shift mode); after a
// login the main window shows the new operator and every work window closes, this one too (they
// were opened under the last operator's rights); a cancelled login changes nothing.

#include "appkit/WorkWindow.h"
#include "finance/money/ShiftFigures.h"
#include "platform/report/ReportEngine.h"

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QVBoxLayout;
class ReportPreview;

class TF_jb : public TDockForm {
    Q_OBJECT
public:
    explicit TF_jb(QWidget* parent = nullptr);

    // The sheet's template (kept with the window, not in the report folder).
    static ReportTemplate SheetTemplate();
    // The login of the next operator; true after a login. Default: the main window's login in its
    // shift mode (ShellHooks::ShiftLogin).
    static std::function<bool(QWidget* from)> ShiftLogin;

    void QueryClick();
    void PrintClick();
    void ShiftClick();

    const Report& Sheet() const { return m_report; }
    ReportPreview* Preview() const { return m_preview; }

    QDateTimeEdit* AdvDateTimePicker1 = nullptr;
    QDateTimeEdit* AdvDateTimePicker2 = nullptr;
    QComboBox* AdvComboBox2 = nullptr;
    QPushButton* Button1 = nullptr; // 查询
    QPushButton* Button2 = nullptr; // 打印
    QPushButton* Button3 = nullptr; // 开始交班
    QPushButton* Button4 = nullptr; // 退出

private:
    Report m_report;
    bool m_prepared = false;
    ReportPreview* m_preview = nullptr;
    QVBoxLayout* m_previewArea = nullptr;
};
