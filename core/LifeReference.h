#pragma once
// A plain, cell-by-cell generation written straight from the rule, kept beside the engine's
// optimised passes so that they can be checked cell for cell against it and measured against it.

class TGame;

namespace LifeReference {

// Marks births (3) and deaths (2) in place; returns the number of cells marked.
int Pass1(TGame& Game);
// Commits the marks: 2 becomes 0, 3 becomes 1.
void Pass2(TGame& Game);

} // namespace LifeReference
