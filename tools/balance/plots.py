#!/usr/bin/python3
"""Plots of a fogbound-balance run: reads DIR/games.csv and DIR/days.csv, writes DIR/*.png."""
import csv
import os
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def quartiles(values):
    v = sorted(values)
    if not v:
        return 0, 0, 0

    def at(q):
        k = (len(v) - 1) * q
        lo = int(k)
        hi = min(lo + 1, len(v) - 1)
        return v[lo] + (v[hi] - v[lo]) * (k - lo)

    return at(0.25), at(0.5), at(0.75)


def main(out):
    with open(os.path.join(out, "games.csv")) as f:
        games = list(csv.DictReader(f))
    with open(os.path.join(out, "days.csv")) as f:
        days = list(csv.DictReader(f))
    strategies = []
    for g in games:
        if g["strategy"] not in strategies:
            strategies.append(g["strategy"])

    # Survival: the share of games still going after each day.
    fig, ax = plt.subplots(figsize=(8, 4.5))
    last = max([int(g["days_survived"]) for g in games] + [1])
    for s in strategies:
        lived = [int(g["days_survived"]) for g in games if g["strategy"] == s]
        ax.step(range(0, last + 1), [sum(d >= t for d in lived) / len(lived) for t in range(0, last + 1)],
                where="post", label=s)
    ax.set_xlabel("day")
    ax.set_ylabel("share of games alive")
    ax.set_ylim(0, 1.05)
    if last > 30:
        ax.axvspan(30.5, 33.5, color="red", alpha=0.08, label="blood moon")
    ax.legend()
    ax.set_title("Survival per strategy")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "survival.png"), dpi=90)
    plt.close(fig)

    by = defaultdict(lambda: defaultdict(list))
    for d in days:
        by[d["strategy"]][int(d["day"])].append(d)

    def per_day(title, file, series, ylabel):
        fig, axes = plt.subplots(len(strategies), 1, figsize=(8, 2.6 * len(strategies)), squeeze=False)
        for ax, s in zip(axes[:, 0], strategies):
            ds = sorted(by[s])
            for column, label in series:
                q = [quartiles([int(r[column]) for r in by[s][day]]) for day in ds]
                ax.plot(ds, [m for _, m, _ in q], label=label)
                ax.fill_between(ds, [a for a, _, _ in q], [c for _, _, c in q], alpha=0.2)
            ax.set_title(s)
            ax.set_ylabel(ylabel)
            ax.legend(loc="upper left")
        axes[-1, 0].set_xlabel("day (median, shaded: quartiles)")
        fig.suptitle(title)
        fig.tight_layout()
        fig.savefig(os.path.join(out, file), dpi=80)
        plt.close(fig)

    per_day("Food made and eaten", "food.png", [("food_made", "made"), ("food_eaten", "eaten")], "food")
    per_day("Coins", "coins.png", [("coins_earned", "earned"), ("coins_spent", "spent")], "coins")
    per_day("Cards and storage", "cards.png", [("cards", "cards"), ("storage", "storage")], "cards")
    per_day("Fog strength and fighting strength", "fights.png",
            [("enemy_health", "enemy health met"), ("fighters", "fighters"), ("villagers", "humans")], "")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: plots.py DIR")
    main(sys.argv[1])
