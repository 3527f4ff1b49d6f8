// A second anchor of the start-up benchmark: the least Qt Widgets window that shows text, a
// label, a line edit and a button, so that the cost of the font database is on both sides.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* label = new QLabel(QStringLiteral("URL:"), &window);
    auto* edit = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("..."), &window);
    label->setGeometry(12, 16, 98, 14);
    edit->setGeometry(120, 12, 297, 21);
    button->setGeometry(420, 12, 25, 21);
    window.setFixedSize(457, 77);
    window.show();
    return app.exec();
}
