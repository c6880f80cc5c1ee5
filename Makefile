# Two commands set everything up on a fresh Debian machine:
#   make run   install what is missing, build, start the program on its own private database
#   make test  the same set-up, then the whole test suite
BUILD ?= build
JOBS ?= $(shell nproc)
# One test more than cores: a test waiting for a server to start, a child program or a timer of the
# window it drives leaves its core to the next.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) + 1 )))
HOME_DIR ?= $(CURDIR)/run-home

.PHONY: deps configure build test bench run format clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest -j $(TEST_JOBS) --output-on-failure --timeout 600

# Every benchmark on one test cluster, then one table of ours against bare and the targets
# (bench/targets.tsv); QUICK=1 runs them on smaller sets; ONLY="transfer sale" runs those programs
# again and prints the table with their new results.
bench: build
	@cmake --build $(BUILD) --target benches yy_benchtable yy_testcluster -j $(JOBS)
	@ONLY="$(ONLY)" sh scripts/run-benches $(BUILD) $(if $(QUICK),quick)

run: build
	@mkdir -p $(HOME_DIR)
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD)/yy --home $(HOME_DIR); \
	else echo "make run: no display; starting without windows and checking the start-up only"; \
	     QT_QPA_PLATFORM=offscreen $(BUILD)/yy --home $(HOME_DIR) --check; fi

# The private database server of run-home/ goes on running after the program ends; this stops it
# (as the user who owns its files).
.PHONY: stop
stop:
	@d=$(HOME_DIR)/SQLData/pgdata; \
	if [ ! -f $$d/postmaster.pid ]; then echo "no private database server runs in $$d"; \
	elif [ "$$(id -u)" = 0 ] && [ "$$(stat -c %U $$d)" != root ]; then \
	    runuser -u "$$(stat -c %U $$d)" -- /usr/lib/postgresql/15/bin/pg_ctl stop -D $$d; \
	else /usr/lib/postgresql/15/bin/pg_ctl stop -D $$d; fi

format:
	@find platform core shell masterdata sales purchasing inventory members printing finance repair tests bench \
	    -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	@rm -rf $(BUILD)

# The pictures of the README (docs/pictures/*.png): one test program builds a small demo shop through
# the program's own code and grabs each window on the offscreen platform.
.PHONY: pictures
pictures: configure
	@cmake --build $(BUILD) --target test_app yy_testcluster -j $(JOBS)
	@mkdir -p docs/pictures
	@cd $(BUILD) && YY_PICTURES_DIR=$(CURDIR)/docs/pictures QT_QPA_PLATFORM=offscreen \
	    ctest -R '^DemoShopPictures\.' --output-on-failure
	@ls -1 docs/pictures/*.png

# A long shop run: SEED (default 1) and the SEEDS - 1 seeds after it, STEPS steps each (default 5000),
# every ledger invariant checked after every step; a failure names the seed and the step to replay.
# CLIENTS=n runs n clients of one shop side by side instead, each a process and session of its own,
# STEPS steps each in rounds of ROUND (default 50), every invariant checked after every round.
# The program runs outside ctest (no time limit) on its own test cluster, SOAK_DIR (give each of
# several runs side by side a folder of its own).
SEED ?= 1
SEEDS ?= 1
STEPS ?= 5000
CLIENTS ?=
ROUND ?= 50
SOAK_DIR ?= $(abspath $(BUILD))/soak-cluster
.PHONY: soak
soak: configure
	@cmake --build $(BUILD) --target test_app yy_testcluster -j $(JOBS)
	@$(BUILD)/tests/yy_testcluster start $(SOAK_DIR) >/dev/null && \
	    YY_TEST_CLUSTER=$(SOAK_DIR) QT_QPA_PLATFORM=offscreen SHOPRUN_SEED=$(SEED) \
	    SHOPRUN_SEEDS=$(SEEDS) SHOPRUN_STEPS=$(STEPS) SHOPRUN_CLIENTS=$(CLIENTS) SHOPRUN_ROUND=$(ROUND) \
	    $(BUILD)/tests/test_app --gtest_filter=$(if $(CLIENTS),ShopRun.Concurrent,ShopRun.Replay); \
	    rc=$$?; $(BUILD)/tests/yy_testcluster stop $(SOAK_DIR) >/dev/null; exit $$rc

# The long form of the spreadsheet readers' fuzz test: ROUNDS damaged copies of each workbook (the
# suite's run has 100), with the structured damage of every .xls record, outside ctest (no time limit).
# The damaged .xls files are read by one start of the reader helper (a child process a file); the
# program's own path reads every twentieth again and each one that ended its reader.
ROUNDS ?= 3000
.PHONY: fuzz
fuzz: configure
	@cmake --build $(BUILD) --target test_platform yy-xls-reader -j $(JOBS)
	@SHEET_FUZZ_ROUNDS=$(ROUNDS) QT_QPA_PLATFORM=offscreen $(BUILD)/tests/test_platform \
	    --gtest_filter='SheetFiles.ScrambledFilesNeverCrash:SheetFiles.MutatedXlsRecords*'
