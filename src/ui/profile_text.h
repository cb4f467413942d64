#pragma once

#include "device/calibration_profile.h"
#include "device/parameter_write.h"

#include <QString>

#include <optional>

// The window's words for the calibration profiles: why a file is refused,
// and a parameter's name and value as the window shows them.

// "风速 缩放系数" for parameter 1: the row's caption, as a screen reader says it.
QString parameterCaption(int index);

// Why a profile file is refused, in a sentence the operator reads in a box.
QString profileRefusalText(const ProfileRead& refusal);

// Why a profile was not saved: the system's reason, or what is at the path
// instead of a regular file.
QString saveFailureText(const SaveFailure& failure);

// "风速 缩放系数：1.0000 → 1.2000": a change as the window shows both values.
QString changeText(const ParameterChange& change);

// What went wrong with a request that got no answer: the sensor refused it
// with `exceptionCode`, or nothing came within the second it is given.
QString noAnswerText(std::optional<int> exceptionCode);

// Why a change of parameter `index` was not written or did not read back as
// written: "写入时传感器拒绝（异常码 3）"; empty when it was.
QString writeFailureText(const WriteVerdict& verdict, int index);
