#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Nerlo"));
  window.resize(480, 640);
  window.show();
  return app.exec();
}
