#pragma once

// What the watching windows' stores hold when full, as the heap counts it:
// the trend after a day of polling at 50 ms (its ceiling), and the traffic
// record with its 100,000 entries, half requests, half 17-byte replies.
struct StoreMemory {
    long long trendSamples = 0;
    double trendMb = 0;
    double trafficMb = 0;
};

StoreMemory measureStoreMemory();
