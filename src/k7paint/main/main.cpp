// The process entry: runs the application's start-up table, which builds everything on the main thread, runs the
// event loop and tears everything down in reverse.
#include "k7paint/src/ApplicationStartup.h"

int main(int argc, char** argv)
{
    return Qvx::runApplication(argc, argv, QStringLiteral(LIMNEX_ORGANIZATION_DOMAIN));
}
