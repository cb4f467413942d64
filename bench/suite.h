#pragma once

#include <string>
#include <vector>

// The whole set: our window polling (shown, then never shown), the peer and
// the bare poller polling the same sensor, the idle window, start-up beside a
// peer terminal on a virtual X server, and the shortest period each paced
// speed allows. Prints one table. Figures never fail the run; only a measurement that could not be
// made does. Options (all "--name value"):
//   --polls N (1000)  --period MS (50)  --idle-seconds S (10)
//   --floor-polls N (300)  --floor-periods 50,40,... --floor-bauds 19200,4800
//   --peer PATH|none (mbpoll on the PATH, skipped when absent)
//   --startup-peer PATH|none (cutecom on the PATH)  --launches N (5; 0 skips start-up)
//   --sim PATH  --cli PATH (tv4182e-cli)  --program PATH (tv4182e)  --values T,H,L,P,S,D
int runSuite(const std::string& selfPath, const std::vector<std::string>& words);
