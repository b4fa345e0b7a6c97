#!/usr/bin/python3
"""Writes the balance section of content/README.md from a run's summary.json (what ./dev balance does)."""
import json
import sys

MARKER = "<!-- balance -->"


def pct(x):
    return f"{100 * x:.0f} %"


def goals(s):
    st = s["strategies"]

    def get(name, key):
        return st.get(name, {}).get(key)

    rows = []

    def goal(text, value, ok):
        if value is None:
            rows.append((text, "not run", "-"))
        else:
            rows.append((text, value, "met" if ok else "NOT met"))

    v = get("tips", "survived_10_days")
    goal("`tips` survives 10 days in at least 90 % of seeds", v is not None and pct(v), v is not None and v >= 0.9)
    v = get("tips", "min_days_survived")
    goal("no `tips` game ends before day 4", v, v is not None and v >= 3)
    v = get("starve", "dead_by_day_4")
    goal("`starve` is dead by day 4 in at least 95 %", v is not None and pct(v), v is not None and v >= 0.95)
    v = get("tips", "food_made_per_eaten_days_3_12")
    goal("`tips` makes 1.2 to 2 times the food it eats on days 3-12", v is not None and f"{v:.2f}",
         v is not None and 1.2 <= v <= 2)
    v = get("tips", "lost_a_fighter_by_day_16")
    goal("`tips` loses a villager to a fight by day 16 in 30-70 %", v is not None and pct(v),
         v is not None and 0.3 <= v <= 0.7)
    v = get("bloodmoon", "blood_moon_beaten")
    goal("`bloodmoon` beats the blood moon in at least 50 %", v is not None and pct(v), v is not None and v >= 0.5)
    v = get("tips", "blood_moon_beaten")
    goal("`tips` beats the blood moon in 10-40 %", v is not None and pct(v), v is not None and 0.1 <= v <= 0.4)
    a, t = get("adverts", "median_days_survived"), get("tips", "median_days_survived")
    goal("`adverts` survives at most one blood-moon day more than `tips` (median)",
         a is not None and t is not None and f"{a} vs {t}", a is not None and t is not None and a - t <= 1)
    v = get("random", "stuck")
    e = get("random", "errors")
    goal("`random` never crashes or sticks", v is not None and f"stuck {pct(v)}, errors {pct(e)}",
         v is not None and v == 0 and e == 0)
    return rows


def main(summary_path, readme_path):
    with open(summary_path) as f:
        s = json.load(f)
    lines = [MARKER, "## Balance", "",
             "Written by `./dev balance` from a run of `fogbound-balance` (tools/balance); the numbers, plots and",
             f"`games.csv` are in content/balance/. {s['games']} games; game time ran "
             f"{s['speed_vs_real_time']:.0f}x the wall-clock time of the workers that played it.", "",
             "| Strategy | Games | Median days | Fewest days | 10 days | Dead by day 4 | Food made per eaten, days 3-12 "
             "| Lost a fighter by day 16 | Blood moon beaten | Stuck | Errors |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    for name, j in s["strategies"].items():
        lines.append(f"| {name} | {j['games']} | {j['median_days_survived']:g} | {j['min_days_survived']:g} | "
                     f"{pct(j['survived_10_days'])} | {pct(j['dead_by_day_4'])} | "
                     f"{j['food_made_per_eaten_days_3_12']:.2f} | {pct(j['lost_a_fighter_by_day_16'])} | "
                     f"{pct(j['blood_moon_beaten'])} | {pct(j['stuck'])} | {pct(j['errors'])} |")
    lines += ["", "| Goal | Measured | |", "|---|---|---|"]
    for text, value, verdict in goals(s):
        lines.append(f"| {text} | {value} | {verdict} |")
    lines += ["", "Cards no game made: " + (", ".join(s["cards_never_made"]) or "none") + ".",
              "Tasks no game completed: " + (", ".join(s["tasks_never_done"]) or "none") + ".", ""]
    for png, title in [("survival", "Survival"), ("food", "Food made and eaten"), ("coins", "Coins"),
                       ("cards", "Cards and storage"), ("fights", "Fog and fighting strength")]:
        lines.append(f"![{title}](balance/{png}.png)")
    with open(readme_path) as f:
        text = f.read()
    cut = text.find(MARKER)
    head = text if cut < 0 else text[:cut]
    if not head.endswith("\n\n"):
        head = head.rstrip("\n") + "\n\n"
    with open(readme_path, "w") as f:
        f.write(head + "\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: readme_section.py SUMMARY_JSON README")
    main(sys.argv[1], sys.argv[2])
