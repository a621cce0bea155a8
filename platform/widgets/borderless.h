#pragma once
// Borderless windows: the header bar that moves its window when dragged and carries the close
// image at its right end, and the base OK/Cancel dialog built on it.
#include <QDialog>
#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

// A colour written the way the form resources store it: 0x00BBGGRR.
QColor delphiColor(int value);

class HeaderPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    explicit HeaderPanel(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QLabel* titleLabel() const { return title_; }
    QToolButton* closeButton() const { return close_; }

signals:
    void closeClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* title_;
    QToolButton* close_;
    bool dragging_ = false;
    QPoint grab_; // where the window's corner sits relative to the pointer
};

// The header, a white client area for the derived dialog's controls, and the bottom bar with
// OK (default button, accepts) and "Cancel" (cancel button, rejects); the close image and Esc
// reject too. Shown in the centre of the screen.
class BorderlessDialog : public QDialog {
    Q_OBJECT
public:
    explicit BorderlessDialog(QWidget* parent = nullptr, const QSize& size = QSize(519, 336));

    HeaderPanel* header() const { return header_; }
    QWidget* clientPanel() const { return client_; }
    QFrame* buttonBar() const { return bar_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    HeaderPanel* header_;
    QWidget* client_;
    QFrame* bar_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
