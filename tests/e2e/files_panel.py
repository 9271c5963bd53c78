"""Saving, opening and deleting cases through the Files panel; the case file is compared
byte for byte with the records those actions must leave."""

import harness as h


def scenario(args, xvfb, cleanups):
    w = h.Window(args.app, xvfb, args.artifacts)
    cleanups.append(w.stop)
    w.settle(1.5)
    w.leave_title_panel()

    a = dict(h.DEFAULT_CASE)
    w.save_case("Alpha")
    w.arrow("SellPrice", True, 3)
    b = dict(a, SellPrice=a["SellPrice"] + 300)
    w.save_case("Beta")
    w.arrow("EndWt", False, 2)
    c = dict(b, EndWt=b["EndWt"] - 20)
    w.save_case("Alpha")  # a second record of the same name
    w.expect_case_file([("Alpha", a), ("Beta", b), ("Alpha", c)])

    # OPEN lists "CLICK TO CLOSE" and the names in file order; Beta is item 2.
    w.open_item(2, expect_items=4)
    w.screenshot("opened-beta")
    w.save_case("Gamma")  # captures what opening Beta put on screen

    # DELETE lists the names only; the first Alpha goes, the later records move down.
    w.delete_item(0, expect_items=4)
    w.screenshot("deleted-alpha")
    w.expect_case_file([("Beta", b), ("Alpha", c), ("Gamma", b)])

    w.exit_via_yes()


if __name__ == "__main__":
    h.main(scenario)
