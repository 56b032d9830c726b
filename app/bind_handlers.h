#pragma once

namespace tavolin {

// Binds every handler of the site, the roster and the export to its control, as both executables
// do; the run's roster starts empty.
void bindHandlers();
// Lets go of what the handlers keep between events (the roster, a batch under way), for tests
// that destroy the windows and make them again; the program itself ends without it.
void releaseHandlers();

}  // namespace tavolin
