// Precompiled for every test binary: the widget libraries' set, GoogleTest and the Qt headers most
// tests include.
#pragma once

#include "widgets.h"

#include <chrono>
#include <set>
#include <thread>

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
