"""The frame of one loan (Loan.to_pandas), made from the three blocks that its listing fills:
the figures (float64), the loan's number (int64) and the texts (objects), each a 2-D array of
the frame's columns of that dtype, as pandas keeps them. pandas then builds on the three as they
are: no column is checked, inferred or copied again, which costs more than listing the loan."""

COLUMNS = ("loan", "number", "month", "year", "interest", "principal", "balance",
           "total_interest", "number_shown", "interest_shown", "principal_shown", "balance_shown",
           "total_interest_shown", "error")
# Where the columns of each block (Listing.blocks: figures, loan, texts) stand in the frame.
PLACES = ((1, 4, 5, 6, 7), (0,), (2, 3, 8, 9, 10, 11, 12, 13))


def _pandas_blocks():
    """pandas' own way from blocks to a frame, where this pandas has it: make_block, which pandas
    keeps for other libraries to make blocks with, a BlockManager of them, and the DataFrame of
    the manager; with the columns' Index, of which each frame gets a view (with a name of its
    own). pandas 2.2 deprecates a DataFrame of a manager, so from there on (and on a pandas
    without these) the frame is made from its columns instead. The package's tests fail where
    the pandas they run with does not have this way."""
    import pandas

    try:
        from pandas.core.internals import BlockManager
        from pandas.core.internals.api import make_block
    except ImportError:
        return ()
    version = tuple(int(part) for part in pandas.__version__.split(".")[:2] if part.isdigit())
    if version >= (2, 2):
        return ()
    return BlockManager, make_block, pandas.Index(COLUMNS, dtype=object)


_BLOCKS: tuple = ()  # found on first use: pandas is imported only then
_FOUND = False


def blocks_way():
    """(BlockManager, make_block, the columns), or None where the frame is made from its
    columns."""
    global _BLOCKS, _FOUND
    if not _FOUND:
        _BLOCKS = _pandas_blocks()
        _FOUND = True
    return _BLOCKS or None


def frame_of_columns(blocks, length: int):
    """The frame from its columns, each a row of a block: pandas' public constructor."""
    import pandas

    columns = {}
    for block, places in zip(blocks, PLACES):
        for values, place in zip(block, places):
            columns[COLUMNS[place]] = values
    return pandas.DataFrame({name: columns[name] for name in COLUMNS},
                            index=pandas.RangeIndex(length), copy=False)


def frame(listing, number: int):
    """The frame of a listing (amort._core.Listing), its loan column `number`."""
    import pandas

    blocks = listing.blocks(number)
    length = blocks[0].shape[1]
    way = blocks_way()
    if way is None:
        return frame_of_columns(blocks, length)
    manager, make_block, names = way
    made = [make_block(block, placement=places, ndim=2) for block, places in zip(blocks, PLACES)]
    axes = [names.view(), pandas.RangeIndex(length)]
    return pandas.DataFrame(manager(made, axes))
