#pragma once

// Why the window sends no request: what its checks of the operator's texts
// found, in their order. refusalText words each as operators know it.
enum class RefusalReason {
    AddressNotANumber,      // the device address typed is not a number, or not a byte
    FunctionNotANumber,
    CountNotANumber,
    StartNotANumber,
    CountOutOfRange,        // the count of registers is not 1 to 7
    PeriodNotANumber,
    PeriodOutOfRange,       // the polling period is not 50 to 60000 ms
    ValueNotWritable,       // not a number the parameter's write rule takes
    CurrentAddressInvalid,  // the current address is not a number, or not a byte
    NewAddressNotANumber,
    AddressBelowRange,      // the current or the new address is below 1
    NewAddressAboveRange,   // the new address is above 35
};
