// Compiled alone by the floors' tests (cmake/Floors.cmake) with one floor's include root: the header
// named by PROBE_HEADER must be found when the floor may see it, and must not be found when it may not.
#include PROBE_HEADER
