// The C library's handler of floating-point math errors, in place of its own:
// that one writes each error to the standard error stream, which a GUI
// program has not, and brings its format strings and their printing into the
// stub. The setup does no floating-point math; an error, were there one,
// keeps the C library's default result, as with the C library's handler.
#include <math.h>

extern "C" int _matherr(struct _exception*) { return 0; }
