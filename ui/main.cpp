#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Morvane");
    window.resize(819, 579);
    window.show();
    return app.exec();
}
