#pragma once
// The report preview: zoom, page navigation, find, page setup, print, save as PDF, export to .xlsx.

#include "platform/report/ReportEngine.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(const Report& report, QWidget* parent = nullptr);

    const ReportDocument& Document() const { return m_doc; }
    int CurrentPage() const { return m_page; }
    double Zoom() const { return m_zoom; }

    // Makes the preview a part of the window it sits in: no "关闭" of its own, and Esc goes on to
    // the window (which decides what Esc does).
    void SetEmbedded();

    void GoToPage(int page);
    void SetZoom(double zoom);
    // Finds the next page holding the text after the current one (wrapping); false when none.
    bool FindNext(const QString& text);
    bool PrintReport(bool withDialog);
    bool SavePdf(const QString& fileName);
    bool SaveXlsx(const QString& fileName);
    // Applies a new page size and margins (millimetres) and lays the report out again.
    void SetPage(double width, double height, double left, double top, double right, double bottom);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void rerender();
    void showPage();
    void pageSetup();

    Report m_report;
    ReportDocument m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    QString m_found;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_find = nullptr;
    QWidget* m_close = nullptr;
    bool m_embedded = false;
};
