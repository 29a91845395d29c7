#pragma once
// What the system knows of the test's own process, for checks that a peer
// cannot make the program hoard memory or connections.

// Resident memory now, and the most it has been, in kB.
long ResidentKb();
long PeakResidentKb();
// The files, sockets and pipes the process holds open.
int OpenHandles();
