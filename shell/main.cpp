#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::puts("yy: the start-up sequence is not built yet");
    return 0;
}
