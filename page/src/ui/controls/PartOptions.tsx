import {
  partGroupNames,
  partGroups,
  partIds,
  partLabels,
} from "../../music/parts";

/** The options of a part menu, in their three groups. */
export function PartOptions() {
  return (
    <>
      {partGroupNames.map((group) => (
        <optgroup key={group} label={group}>
          {partIds
            .filter((id) => partGroups[id] === group)
            .map((id) => (
              <option key={id} value={id}>
                {partLabels[id]}
              </option>
            ))}
        </optgroup>
      ))}
    </>
  );
}
