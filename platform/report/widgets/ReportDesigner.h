#pragma once
// The template designer: bands stacked down the page, objects placed, moved and sized with the mouse or
// the arrow keys, their text and format edited on the right, the variables and the fields of the data
// links listed on the left (a double click puts the reference into the text), and Save writes the file.

#include "platform/report/ReportEngine.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QTreeWidget;

class ReportDesignCanvas : public QWidget {
    Q_OBJECT
public:
    ReportDesignCanvas(ReportTemplate* t, QWidget* parent = nullptr);

    static constexpr double kScale = 4.0;   // pixels per millimetre
    static constexpr int kCaption = 18;     // band caption strip, pixels

    int SelectedBand() const { return m_band; }
    int SelectedObject() const { return m_object; }
    void Select(int band, int object);
    // Widget rectangles of a band's body and of an object.
    QRectF BandRect(int band) const;
    QRectF ObjectRect(int band, int object) const;
    QSize sizeHint() const override;
    void Relayout();

Q_SIGNALS:
    void selectionChanged();
    void changed();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ReportTemplate* m_t;
    int m_band = -1, m_object = -1;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_startRect;     // millimetres (x, y, w, h of the object when the drag began)
};

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(const Report& report, QWidget* parent = nullptr);

    const ReportTemplate& Template() const { return m_t; }
    bool Saved() const { return m_saved; }
    ReportDesignCanvas* Canvas() const { return m_canvas; }

    bool Save();
    void AddObject(ReportObjectKind kind);
    void AddBand(ReportBandKind kind);
    void DeleteSelected();
    // Puts "[ref]" into the selected object's text at the cursor.
    void InsertReference(const QString& ref);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void loadProperties();
    void storeProperties();
    void fillDictionary();
    ReportObject* selected();

    ReportTemplate m_t;
    Report m_source;
    QString m_fileName;
    bool m_saved = false;
    bool m_loading = false;
    ReportDesignCanvas* m_canvas = nullptr;
    QTreeWidget* m_dictionary = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr, *m_size = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QLineEdit *m_text = nullptr, *m_name = nullptr, *m_bandLink = nullptr, *m_bandGroup = nullptr;
    QLineEdit *m_varValue = nullptr;
    QComboBox *m_align = nullptr, *m_barcodeType = nullptr, *m_bandKind = nullptr;
    QCheckBox *m_bold = nullptr, *m_frame = nullptr, *m_wrap = nullptr;
    QDoubleSpinBox *m_pageW = nullptr, *m_pageH = nullptr, *m_ml = nullptr, *m_mt = nullptr, *m_mr = nullptr, *m_mb = nullptr;
    QCheckBox* m_printDialog = nullptr; // 打印时显示打印对话框
};
