// Process entry: the window framework runs the application object.
#include "ui/app.h"
#include "workbench/ConverterApp.h"

CConverterApp theApp;

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
