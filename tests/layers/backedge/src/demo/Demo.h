// The demo's header, included from below.
#pragma once
