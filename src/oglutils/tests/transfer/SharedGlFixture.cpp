// The module's GL test fixture (context, driver-error hook, colour target), compiled into this executable too.
#include "../GlFixture.cpp"
