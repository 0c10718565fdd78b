"""A home of the harness's own for the game runs it starts: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and
XDG_PICTURES_DIR point into a folder it owns, so no run reads or writes the invoking user's
progress, settings or screenshots. The generated-content cache stays where it was: it is keyed by
the build and holds nothing of the player's, and a warm one keeps launch times real.
"""
import os


def private_env(folder, base=None, **extra):
    """The environment `base` (default: this process's) with the player's folders moved into `folder`."""
    env = dict(os.environ if base is None else base)
    env.setdefault("XDG_CACHE_HOME", os.path.join(env.get("HOME") or folder, ".cache"))
    for name, sub in (("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"), ("XDG_PICTURES_DIR", "pictures")):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
        env[name] = os.path.join(folder, sub)
    env["HOME"] = folder
    env.update(extra)
    return env
