# The two commands of the README: `make demo` and `make test`.
# Both install what they need (tools/bootstrap), configure and build.
# `make install` and `make package` install only the build group's
# packages and, in a tree not configured before, build without the tests.

JOBS ?= $(shell nproc)
GENERATOR := -G Ninja

.PHONY: all demo test bootstrap build build-i386 build-asan install package clean

all: build

# Package groups for tools/bootstrap (empty: all of them) and the
# BUILD_TESTING setting passed to CMake (empty: the tree's own).
BOOTSTRAP_GROUPS :=
TESTING :=
install package: BOOTSTRAP_GROUPS := build
install package: TESTING := $(if $(wildcard build/CMakeCache.txt),,-DBUILD_TESTING=OFF)
test: TESTING := -DBUILD_TESTING=ON

bootstrap:
	@tools/bootstrap $(BOOTSTRAP_GROUPS)

build: bootstrap
	cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TESTING)
	cmake --build build -j $(JOBS)

build-i386: bootstrap
	cmake -S . -B build-i386 $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo --toolchain cmake/toolchain-i386.cmake $(TESTING)
	cmake --build build-i386 -j $(JOBS)

build-asan: bootstrap
	cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DQUELLORY_SANITIZE=ON -DQUELLORY_BENCHMARKS=OFF $(TESTING)
	cmake --build build-asan -j $(JOBS)

# The native, 32-bit and sanitizer trees, each tested by CTest.
test: build build-i386 build-asan
	@JOBS=$(JOBS) tools/run-tests build build-i386 build-asan

# The main job: the converter host writes one file through each plugin.
demo: build
	tools/demo out

PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

# The Debian packages of build/, into build/packages/ (packaging/README.md).
package: build
	cmake --build build --target package
	@ls build/packages/*.deb

clean:
	rm -rf build build-i386 build-asan out
