#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::fputs("usage: verixa-cli COMMAND [ARGS]\n", stderr);
    return 2;
}
