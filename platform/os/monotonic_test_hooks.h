// For tests only: choose the virtual clock (or the real one) whatever AXT_TEST_CLOCK says.
#pragma once

void monotonic_use_virtual(bool on);
