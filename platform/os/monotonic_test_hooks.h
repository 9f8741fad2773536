// For tests only: choose the virtual clock (or the real one) whatever AXT_TEST_CLOCK says,
// and let busy waits advance the virtual clock at once instead of spinning, for tests that
// run many whole transfers in the test's own process.
#pragma once

void monotonic_use_virtual(bool on);
void monotonic_virtual_spins(bool on);
